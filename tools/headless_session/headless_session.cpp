/*
 * Runs a terminal engine with no window. The constructor wires the platform, the message sink, the
 * views, the reply transport and the script recorder into the engine. Callers can then apply a
 * session file or single settings and push host bytes through Feed. Engine replies and
 * host-started script requests are stored only when a recorder's keep_ flag is set, and both
 * recorders get the same HostOutput value. Messages the platform shows build up in messages_,
 * which LoadSessionFile reads back to improve its error text.
 */
#include "tools/headless_session/headless_session.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "settings/session_file.h"

namespace {

// A headless session reads and writes no profile file: its profile starts empty.
constexpr char kNoProfileFile[] = "";

// A message box's text on one line: line breaks become blanks, runs of blanks one.
std::string OneLine(std::string text) {
    // Trailing line breaks are removed first so that they do not become a trailing blank. "Old
    // file\nConvert?\n" becomes "Old file Convert?".
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    std::replace(text.begin(), text.end(), '\n', ' ');
    // The predicate joins only runs of spaces; other repeated characters stay.
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
               text.end());
    return text;
}

}  // namespace

bool CReplyRecorder::Send(const uint8_t* data, size_t length) {
    if (keep_) {
        replies_.insert(replies_.end(), data, data + length);
    }
    // This always reports success, so the engine sees no failed send even when the bytes are
    // thrown away.
    return true;
}

void CScriptRequestRecorder::RunScript(const std::string& source, bool isFile, bool hostStarted) {
    // Scripts not started by the host are never recorded.
    if (keep_ && hostStarted) {
        requests_.push_back({isFile, source});
    }
}

CHeadlessSession::CHeadlessSession(HostOutput output)
    : platform_(messages_, kNoProfileFile),
      transport_(output),
      scripts_(output),
      engine_(std::make_unique<CVT420Terminal>(platform_,
                                               TerminalLinks{&views_, &transport_, &scripts_, nullptr})) {}

bool CHeadlessSession::LoadSessionFile(const std::string& path, std::string& error) {
    // The message length before the load is saved so that only text written during this load is
    // read back. If it held 40 characters, substr(40) gives just the new part.
    const size_t shown = messages_.str().size();
    // The leading :: calls the free function, not this member of the same name.
    if (::LoadSessionFile(path, engine_->Settings(), engine_->Keys(), platform_, error)) {
        return true;
    }
    const std::string message = messages_.str().substr(shown);
    if (!message.empty()) {
        // The message explains more than the error (an old file version): keep it, on one line.
        error = OneLine(message);
    }
    return false;
}

bool CHeadlessSession::SetSetting(const std::string& key, const std::string& value, std::string& error) {
    CSessionSettings& settings = engine_->Settings();
    const int index = settings.FindIndexByKey(key);
    if (index < 0) {
        error = "unknown setting " + key;
        return false;
    }
    switch (settings.Row(index).Kind()) {
        case SK_INT: {
            int32_t number = 0;
            const char* end = value.data() + value.size();
            const auto result = std::from_chars(value.data(), end, number);
            // from_chars rejects a leading '+' or blank and values outside int32_t. The ptr check
            // rejects trailing text such as "12x".
            if (value.empty() || result.ec != std::errc() || result.ptr != end) {
                error = "bad integer for " + key + ": " + value;
                return false;
            }
            settings.SetInt(index, number);
            return true;
        }
        case SK_STRING:
            settings.SetString(index, value);
            return true;
        // Settings of any other kind cannot be set from text here.
        default:
            error = "setting " + key + " is not an integer or a text";
            return false;
    }
}

double CHeadlessSession::Feed(const uint8_t* data, size_t length, size_t chunk) {
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    // chunk must be nonzero, or offset never moves forward. With length 10 and chunk 4 the counts
    // are 4, 4 and 2.
    for (size_t offset = 0; offset < length; offset += chunk) {
        const size_t count = std::min(chunk, length - offset);
        const Clock::time_point start = Clock::now();
        engine_->Receive(data + offset, count);
        // Only the time inside Receive is added, so loop overhead is left out of the returned
        // seconds.
        spent += Clock::now() - start;
    }
    return std::chrono::duration<double>(spent).count();
}
