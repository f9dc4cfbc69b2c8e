/*
 * Runs a program through the system shell inside a private temporary folder, collects its exit
 * status, standard output and standard error, and checks whether a text is one JSON value.
 * CReplayRunner creates the folder when it is constructed and removes it when it is destroyed.
 * RunProgram writes the input to a file in that folder and builds one shell command line from the
 * RunSetup pieces and the quoted arguments. After the shell returns, it reads the redirected
 * output files back. Every run uses the same file names, so each run replaces the previous run's
 * files. The JSON check is a recursive-descent scanner over a borrowed string and builds nothing.
 */
#include "tests/vtreplay/replay_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which
// RunProgram relies on when standard output went elsewhere.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Quotes an argument for the shell: single quotes, with each single quote closed,
// escaped and reopened.
std::string ShellQuote(const std::string& arg) {
    // For it's the result is 'it'\''s', which the shell reads back as the same word, so arguments
    // with spaces or quotes reach the program unchanged.
    std::string quoted = "'";
    for (const char ch : arg) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

// A minimal recursive-descent check of JSON syntax.
class CJsonChecker {
public:
    explicit CJsonChecker(const std::string& text) : text_(text) {}

    // Accepts only when one value parses and nothing but white space follows it, so "1 2" fails at
    // the final position test.
    bool Check() {
        SkipSpace();
        if (!Value(0)) {
            return false;
        }
        SkipSpace();
        return pos_ == text_.size();
    }

private:
    // Value fails above this depth. The outermost value is depth 0, so at most 65 containers can
    // nest, which bounds the recursion.
    static constexpr int kMaxDepth = 64;

    void SkipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
            ++pos_;
        }
    }
    // Skips white space before the expected character, so callers need not. String relies on this
    // for keys and values after a separator.
    bool Take(char ch) {
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ch) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Compares in place without skipping space, because Value has already skipped it. compare
    // clips at the end of the text, so a truncated "tru" does not match.
    bool Literal(const std::string& word) {
        if (text_.compare(pos_, word.size(), word) != 0) {
            return false;
        }
        pos_ += word.size();
        return true;
    }
    // Refuses raw bytes below 0x20. An escape must be one of the listed letters, or u followed by
    // exactly four hex digits. Running off the end without a closing quote fails.
    bool String() {
        if (!Take('"')) {
            return false;
        }
        while (pos_ < text_.size()) {
            const auto ch = static_cast<unsigned char>(text_[pos_++]);
            if (ch == '"') {
                return true;
            }
            if (ch < 0x20) {
                return false;
            }
            if (ch == '\\') {
                if (pos_ >= text_.size()) {
                    return false;
                }
                const char escape = text_[pos_++];
                if (escape == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (pos_ >= text_.size() ||
                            !std::isxdigit(static_cast<unsigned char>(text_[pos_++]))) {
                            return false;
                        }
                    }
                } else if (std::string("\"\\/bfnrt").find(escape) == std::string::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    // Takes an optional minus sign and then digits. Requiring the last consumed character to be a
    // digit makes an empty match or a lone "-" fail.
    bool Number() {
        const size_t start = pos_;
        if (pos_ < text_.size() && text_[pos_] == '-') {
            ++pos_;
        }
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
        return pos_ > start && std::isdigit(static_cast<unsigned char>(text_[pos_ - 1]));
    }
    // Shared by objects and arrays and called just after the opening bracket, where an immediate
    // close is the empty container. Each member is a key and a colon when object is set, then a
    // value one level deeper. Members separated by commas continue until the closing character is
    // required.
    bool Members(int depth, char close, bool object) {
        if (Take(close)) {
            return true;
        }
        do {
            if (object && !(String() && Take(':'))) {
                return false;
            }
            if (!Value(depth + 1)) {
                return false;
            }
        } while (Take(','));
        return Take(close);
    }
    // Dispatches on the first character. Anything that is not a container, string or literal falls
    // to Number, which fails when no digit is there.
    bool Value(int depth) {
        SkipSpace();
        if (depth > kMaxDepth || pos_ >= text_.size()) {
            return false;
        }
        switch (text_[pos_]) {
            case '{':
                ++pos_;
                return Members(depth, '}', true);
            case '[':
                ++pos_;
                return Members(depth, ']', false);
            case '"':
                return String();
            case 't':
                return Literal("true");
            case 'f':
                return Literal("false");
            case 'n':
                return Literal("null");
            default:
                return Number();
        }
    }

    // Borrowed, so the checker must not outlive the string. IsWellFormedJson builds and uses it
    // within one expression.
    const std::string& text_;
    size_t pos_ = 0;
};

}  // namespace

// mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer from data().
// Failure throws, so no runner exists without its folder.
CReplayRunner::CReplayRunner() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vtreplay_test.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    folder_ = pattern;
}

// Errors go into an error code instead of being thrown, so the destructor never throws while
// removing the folder and every run file in it.
CReplayRunner::~CReplayRunner() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string CReplayRunner::WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = PathOf(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is used. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

RunResult CReplayRunner::Run(const std::vector<std::string>& args, const std::string& input,
                             const RunSetup& options) const {
    return RunProgram(VTREPLAY_PATH, args, input, options);
}

RunResult CReplayRunner::RunProgram(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& input, const RunSetup& options) const {
    // The order is setup, then the feed piped in, then the prefix, the quoted program and the
    // quoted arguments, then the redirections. setup, feed, prefix and output go in unquoted as
    // shell text, so they may hold operators such as ; or &.
    std::string command = options.setup + " ";
    if (!options.feed.empty()) {
        command += options.feed + " | ";
    }
    command += options.prefix + " " + ShellQuote(program);
    for (const std::string& arg : args) {
        command += ' ' + ShellQuote(arg);
    }
    if (options.feed.empty()) {
        // Without a feed the input always goes through a file, so even empty input gives the
        // program an empty standard input.
        command += " <" + ShellQuote(WriteFile("stdin.bin", input));
    }
    const std::string output = options.output.empty() ? ShellQuote(PathOf("stdout.txt")) : options.output;
    command += " >" + output + " 2>" + ShellQuote(PathOf("stderr.txt"));
    // Removing the old output first leaves out empty when output is sent elsewhere, instead of
    // holding the previous run's text.
    std::filesystem::remove(PathOf("stdout.txt"));
    const int raw = std::system(command.c_str());
    RunResult result;
    // std::system returns the shell's wait status, and the shell exits with the status of the last
    // command in the pipeline. Anything that is not a normal exit becomes -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(PathOf("stdout.txt"));
    result.err = ReadFile(PathOf("stderr.txt"));
    return result;
}

bool IsWellFormedJson(const std::string& text) {
    return CJsonChecker(text).Check();
}
