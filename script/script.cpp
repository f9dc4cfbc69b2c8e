#include "script/script.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "script/error.h"

namespace {

// The longest time a wait or a sleep may ask for; longer times are cut to it
// so that the deadline cannot overflow the clock.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24 * 30);

}  // namespace

std::thread StartScriptThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

CScript::CScript(IScriptOwner& owner, std::string name, std::string text, bool hostInitiated)
    : m_owner(owner),
      m_name(std::move(name)),
      m_hostInitiated(hostInitiated),
      m_runner(std::make_unique<CScriptRunner>(static_cast<IScriptHost&>(*this), m_name, std::move(text),
                                               hostInitiated)) {}

CScript::~CScript() {
    RequestStop();
    Join();
}

void CScript::Start(const ScriptThreadStarter& starter) {
    if (m_thread.joinable() || m_state != State::Created) {
        return;
    }
    try {
        m_thread = starter([this] { ThreadMain(); });
    } catch (const std::exception& failure) {
        // Out of threads or memory: the script cannot run, which is its error.
        CScriptException error(SE_OTHER, std::string("cannot start the script: ") + failure.what(), 1);
        error.SetScriptName(m_name);
        Finish(error);
    }
}

void CScript::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

void CScript::RequestStop() {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    if (m_commandStop != nullptr) {
        m_commandStop->Set();
    }
    m_changed.notify_all();
}

void CScript::ThreadMain() {
    m_state = State::Running;
    const ScriptOutcome outcome = m_runner->Run();
    Finish(outcome == ScriptOutcome::Failed ? m_runner->Error() : std::nullopt);
}

void CScript::Finish(const std::optional<CScriptException>& error) {
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        std::deque<char16_t>().swap(m_input);
    }
    if (error) {
        m_failed = true;
        m_owner.ShowScriptError(FormatScriptErrorReport(*error));
    }
    // Only now may the session drop the script (its destructor joins this thread).
    m_state = State::Finished;
}

// ------------------------------------------------------------ reader thread

void CScript::Feed(char16_t character) {
    std::lock_guard lock(m_mutex);
    if (m_ended || m_stop) {
        return;
    }
    if (m_input.size() >= kMaxPendingInput) {
        m_input.pop_front();  // the oldest text goes first
    }
    m_input.push_back(character);
    // A waiting script sleeps only while its input is empty.
    if (m_waitingForInput && m_input.size() == 1) {
        m_changed.notify_all();
    }
}

// ------------------------------------------------------------ script thread

std::optional<char16_t> CScript::NextInput(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    const auto ready = [this] { return !m_input.empty() || m_stop.load(); };
    m_waitingForInput = true;
    if (deadline == Clock::time_point::max()) {
        m_changed.wait(lock, ready);
    } else {
        m_changed.wait_until(lock, deadline, ready);
    }
    m_waitingForInput = false;
    if (m_stop) {
        throw CScriptStopped{};
    }
    if (m_input.empty()) {
        return std::nullopt;
    }
    const char16_t character = m_input.front();
    m_input.pop_front();
    return character;
}

std::string CScript::Collect(ScriptTimeLimit limit, const ScriptCharacterCallback& callback) {
    const Clock::time_point deadline =
        limit ? Clock::now() + std::min(*limit, kLongestWait) : Clock::time_point::max();
    while (const std::optional<char16_t> character = NextInput(deadline)) {
        if (!m_matcher.Active()) {
            continue;  // only empty patterns: nothing can match, the text passes unseen
        }
        if (callback) {
            callback(static_cast<char>(*character & 0xFF));
        }
        if (m_matcher.Feed(*character)) {
            break;
        }
    }
    // Matched or timed out: what follows stays in the input for the next wait.
    std::string result = m_matcher.Result();
    m_matcher.Clear();
    return result;
}

std::string CScript::Wait(const std::vector<std::string>& patterns, ScriptTimeLimit limit,
                          const ScriptCharacterCallback& callback) {
    m_matcher.SetPatterns(patterns);
    return Collect(limit, callback);
}

std::string CScript::Get(int count, ScriptTimeLimit limit) {
    m_matcher.SetCount(count);
    return Collect(limit, nullptr);
}

void CScript::Sleep(std::chrono::milliseconds time) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::min(time, kLongestWait), [this] { return m_stop.load(); });
    if (m_stop) {
        throw CScriptStopped{};
    }
}

int CScript::System(const std::string& command) {
    CStopLatch latch;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) {
            throw CScriptStopped{};
        }
        m_commandStop = &latch;
    }
    const ShellCommandResult result = RunShellCommand(command, latch);
    {
        std::lock_guard lock(m_mutex);
        m_commandStop = nullptr;
    }
    if (result.stopped || m_stop) {
        throw CScriptStopped{};
    }
    return result.status;
}

// ------------------------------------------------------------- forwarding

std::optional<ScriptValue> CScript::GetSetting(const std::string& key, std::optional<int> index) {
    return m_owner.GetSetting(key, index);
}

ScriptSettingResult CScript::SetSetting(const std::string& key, std::optional<int> index,
                                        const ScriptValue& value) {
    return m_owner.SetSetting(key, index, value);
}

void CScript::Send(const std::string& text) {
    m_owner.Send(text);
}
bool CScript::DoMenu(const std::string& path) {
    return m_owner.DoMenu(path);
}
void CScript::PlaySound(const std::string& file) {
    m_owner.PlaySound(file);
}
void CScript::MessageBox(const std::string& text) {
    m_owner.MessageBox(text);
}

std::unique_ptr<IScriptFile> CScript::OpenFile(const std::string& name, const std::string& mode) {
    return m_owner.OpenFile(name, mode);
}
