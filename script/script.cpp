#include "script/script.h"

#include <algorithm>
#include <utility>

namespace {

// The longest time a wait or a sleep may ask for; longer times are cut to it
// so that the deadline cannot overflow the clock.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24 * 30);

}  // namespace

CScript::CScript(IScriptOwner& owner, std::string name, std::string text, bool hostInitiated)
    : m_owner(owner),
      m_name(std::move(name)),
      m_runner(std::make_unique<CScriptRunner>(static_cast<IScriptHost&>(*this), m_name, std::move(text),
                                               hostInitiated)) {}

CScript::~CScript() {
    RequestStop();
    Join();
}

void CScript::Start() {
    if (!m_thread.joinable()) {
        m_thread = std::thread(&CScript::ThreadMain, this);
    }
}

void CScript::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

void CScript::RequestStop() {
    m_stop = true;
    // Sleepers first: a callback may sleep while it holds m_mutex.
    {
        std::lock_guard lock(m_sleepMutex);
        m_sleepChanged.notify_all();
    }
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

void CScript::ThreadMain() {
    m_state = State::Running;
    const ScriptOutcome outcome = m_runner->Run();
    {
        // Nothing is held for a script that has ended: the gate stays open
        // and, with no wait set up, Feed passes at once.
        std::lock_guard lock(m_mutex);
        m_gateOpen = true;
        m_callback = nullptr;
        m_matcher.Clear();
        m_changed.notify_all();
    }
    if (outcome == ScriptOutcome::Failed && m_runner->Error()) {
        m_failed = true;
        m_owner.ShowScriptError(FormatScriptErrorReport(*m_runner->Error()));
    }
    // Only now may the session drop the script (its destructor joins this thread).
    m_state = State::Finished;
}

// ------------------------------------------------------------ reader thread

void CScript::Feed(char16_t character) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_gateOpen || m_stop.load(); });
    if (m_stop || m_state != State::Running || !m_matcher.Active()) {
        return;
    }
    if (m_callback) {
        try {
            m_callback(static_cast<char>(character & 0xFF));
        } catch (...) {
            // Raised again from the wait on the script's own thread.
            m_callbackError = std::current_exception();
            WakeLocked();
            return;
        }
    }
    if (m_matcher.Feed(character)) {
        WakeLocked();
    }
}

// A wait is over: close the gate and wake the script.
void CScript::WakeLocked() {
    m_woken = true;
    m_gateOpen = false;
    m_callback = nullptr;
    m_changed.notify_all();
}

// ------------------------------------------------------------ script thread

template <typename Setup>
std::string CScript::WaitWithGateOpen(ScriptTimeLimit limit, Setup setup) {
    std::unique_lock lock(m_mutex);
    setup();
    m_woken = false;
    m_callbackError = nullptr;
    m_gateOpen = true;
    m_changed.notify_all();
    const auto done = [this] { return m_woken || m_stop.load(); };
    if (limit) {
        m_changed.wait_for(lock, std::min(*limit, kLongestWait), done);
    } else {
        m_changed.wait(lock, done);
    }
    // Matched, timed out or stopped: either way later text is held for the
    // next wait and cannot satisfy this one.
    m_gateOpen = false;
    m_callback = nullptr;
    std::string result = m_matcher.Result();
    m_matcher.Clear();
    if (std::exception_ptr error = std::exchange(m_callbackError, nullptr)) {
        std::rethrow_exception(error);
    }
    if (m_stop) {
        throw CScriptStopped{};
    }
    return result;
}

std::string CScript::Wait(const std::vector<std::string>& patterns, ScriptTimeLimit limit,
                          const ScriptCharacterCallback& callback) {
    return WaitWithGateOpen(limit, [&] {
        m_matcher.SetPatterns(patterns);
        m_callback = callback;
    });
}

std::string CScript::Get(int count, ScriptTimeLimit limit) {
    return WaitWithGateOpen(limit, [&] {
        m_matcher.SetCount(count);
        m_callback = nullptr;
    });
}

void CScript::Sleep(std::chrono::milliseconds time) {
    std::unique_lock lock(m_sleepMutex);
    m_sleepChanged.wait_for(lock, std::min(time, kLongestWait), [this] { return m_stop.load(); });
    if (m_stop) {
        throw CScriptStopped{};
    }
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

int CScript::System(const std::string& command) {
    return m_owner.System(command);
}
