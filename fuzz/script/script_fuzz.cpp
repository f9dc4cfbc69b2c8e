// Runs arbitrary text as a script: lexer, parser and interpreter against a
// host on which running commands and opening files are unavailable, with a
// step budget so that endless loops end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/matcher.h"
#include "script/runner.h"
#include "settings/page_layout.h"

namespace {

// StopRequested counts its own calls against this budget, so a script that loops forever is
// stopped once it has been consulted more than 2000 times.
constexpr long kStepBudget = 2000;
constexpr size_t kMaxStringLength = 64 * 1024;
// Every Wait or Get replays this text from its start, so repeated waits see the same prompts
// again.
constexpr const char* kHostText = "Welcome\r\nlogin: user\r\nPassword: \r\n$ ls\r\nok\r\n>> done\r\n";

// Keeps the script-visible settings in its own members; the menu, sound, sleep, message, file and
// command calls do nothing or report failure.
class CFuzzHost : public IScriptHost {
public:
    // Answers only the unindexed Columns, Lines, Pages and UserID, and ButtonCaption with an index
    // below 32; any other key gives nullopt.
    std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) override {
        if (key == "Columns" && !index) {
            return ScriptValue::Number(m_columns);
        }
        if ((key == "Lines" || key == "Pages") && !index) {
            return ScriptValue::Number(key == "Lines" ? m_lines : m_pages);
        }
        if (key == "UserID" && !index) {
            return ScriptValue::String(m_user);
        }
        if (key == "ButtonCaption" && index && *index < 32) {
            return ScriptValue::String("B");
        }
        return std::nullopt;
    }

    // Columns is checked before it is stored, while Lines and Pages are stored as given.
    ScriptSettingResult SetSetting(const std::string& key, std::optional<int> index,
                                   const ScriptValue& value) override {
        if (key == "Columns" && !index) {
            const int32_t columns = value.ToNumber();
            if (!IsValidColumnCount(columns)) {
                return ScriptSettingResult::InvalidValue;
            }
            m_columns = columns;
            return ScriptSettingResult::Stored;
        }
        if (key == "UserID" && !index) {
            m_user = value.ToString();
            return ScriptSettingResult::Stored;
        }
        if ((key == "Lines" || key == "Pages") && !index) {
            (key == "Lines" ? m_lines : m_pages) = value.ToNumber();
            // The engine keeps every arrangement inside its page memory.
            if (m_lines * m_pages > kPageMemoryLines) {
                // A trap here means the runner let through an arrangement larger than the page
                // memory, so the fuzzer reports it as a crash.
                __builtin_trap();
            }
            return ScriptSettingResult::Stored;
        }
        return ScriptSettingResult::NotFound;
    }

    // Only the total length sent is counted.
    void Send(const std::string& text) override { m_sent += text.size(); }

    // The time limit is ignored, because the host text is finite and running off its end acts as
    // the time-out.
    std::string Wait(const std::vector<std::string>& patterns, ScriptTimeLimit /*limit*/,
                     const ScriptCharacterCallback& callback) override {
        CScriptMatcher matcher;
        matcher.SetPatterns(patterns);
        return Display(matcher, callback);
    }

    // The count-based matcher is fed the same host text, with no character callback.
    std::string Get(int count, ScriptTimeLimit /*limit*/) override {
        CScriptMatcher matcher;
        matcher.SetCount(count);
        return Display(matcher, {});
    }

    bool DoMenu(const std::string& path) override { return path == "Edit: Copy"; }
    void PlaySound(const std::string& /*file*/) override {}
    void Sleep(std::chrono::milliseconds /*time*/) override {}
    void MessageBox(const std::string& /*text*/) override {}
    std::unique_ptr<IScriptFile> OpenFile(const std::string& /*name*/, const std::string& /*mode*/) override {
        return nullptr;
    }
    int System(const std::string& /*command*/) override { return -1; }
    // With the budget of 2000, the 2001st call and every later one return true.
    bool StopRequested() override { return ++m_steps > kStepBudget; }

private:
    // Shows the host text once per wait; running out of it is a time-out.
    std::string Display(CScriptMatcher& matcher, const ScriptCharacterCallback& callback) {
        // Each character reaches the callback before the matcher sees it, so the callback also
        // gets the character that completes the match.
        for (const char* p = kHostText; *p != '\0'; ++p) {
            if (callback) {
                callback(*p);
            }
            if (matcher.Feed(static_cast<unsigned char>(*p))) {
                break;
            }
        }
        return matcher.Result();
    }

    int32_t m_columns = kNarrowColumns;
    int32_t m_lines = 24;
    int32_t m_pages = 6;
    std::string m_user = "user";
    size_t m_sent = 0;
    long m_steps = 0;
};

}  // namespace

// An empty input has no first byte to choose the initiator from.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses who started the script; the rest is its text.
    const bool hostInitiated = (data[0] & 1) != 0;
    CFuzzHost host;
    CScriptRunner runner(host, "fuzz.zvs", std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                         hostInitiated, kMaxStringLength);
    // The error report is formatted only to exercise the formatter; its text is discarded.
    if (runner.Run() == ScriptOutcome::Failed) {
        (void)FormatScriptErrorReport(*runner.Error());
    }
    return 0;
}
