// Compares the matcher's run-wise searches with feeding it one character at
// a time: for any patterns, text and cut into runs, successive waits must end
// on the same characters and find the same patterns. Aborts where they differ.
//
// Input: a byte with the number of patterns (1 to 8) and the run length, the
// patterns each ended by a NUL byte, then the text; in the text, 0xFF makes
// the next byte a character above 255 with that low byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "script/matcher.h"

namespace {

struct Input {
    std::vector<std::string> patterns;
    std::u16string text;
    size_t runLength = 1;
};

Input Parse(const uint8_t* data, size_t size) {
    Input input;
    if (size == 0) {
        return input;
    }
    const size_t count = 1 + (data[0] & 7);
    input.runLength = 1 + (data[0] >> 3) * 9;
    size_t at = 1;
    while (input.patterns.size() < count && at < size) {
        std::string pattern;
        for (; at < size && data[at] != 0; ++at) {
            pattern.push_back(static_cast<char>(data[at]));
        }
        ++at;
        input.patterns.push_back(pattern);
    }
    for (; at < size; ++at) {
        if (data[at] == 0xFF && at + 1 < size) {
            input.text.push_back(static_cast<char16_t>(0x100 | data[++at]));
        } else {
            input.text.push_back(data[at]);
        }
    }
    return input;
}

// Where a wait from `from` ends, fed one character at a time.
size_t EndOneByOne(CScriptMatcher& matcher, std::u16string_view text, size_t from) {
    while (from < text.size()) {
        if (matcher.Feed(text[from++])) {
            break;
        }
    }
    return from;
}

// Where a wait from `from` ends, fed in runs.
size_t EndInRuns(CScriptMatcher& matcher, std::u16string_view text, size_t from, size_t runLength) {
    while (from < text.size()) {
        const CScriptMatcher::RunResult run = matcher.FeedRun(text.substr(from, runLength));
        from += run.taken;
        if (run.complete) {
            break;
        }
    }
    return from;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Input input = Parse(data, size);
    for (size_t cells : {CScriptMatcher::kMaxAutomatonCells, size_t{0}}) {
        CScriptMatcher single(cells);
        CScriptMatcher runs(cells);
        size_t at = 0;
        while (at < input.text.size()) {
            single.SetPatterns(input.patterns);
            runs.SetPatterns(input.patterns);
            const size_t singleEnd = EndOneByOne(single, input.text, at);
            const size_t runsEnd = EndInRuns(runs, input.text, at, input.runLength);
            if (singleEnd != runsEnd || single.Result() != runs.Result()) {
                std::abort();
            }
            at = singleEnd;
        }
    }
    return 0;
}
