#include "tools/zvrun/run_session.h"

#include <signal.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <thread>

#include "settings/session_schema.h"
#include "tools/zvrun/session_setup.h"
#include "tools/zvrun/zvrun_io.h"

namespace {

using namespace std::chrono_literals;

// How often the run looks whether its script has finished.
constexpr std::chrono::milliseconds kPollStep = 10ms;
// How long ending the scripts and the connection may take before zvrun gives
// up waiting. Waits, sleeps and commands end at once (a command after a short
// grace); this guards against anything else that does not return.
constexpr std::chrono::seconds kShutdownLimit = 5s;
// How long a script may still take to end on its own once the connection has
// closed: a script whose last statement makes the host hang up ("exit") has
// ended normally, even when the close is seen before its thread returns.
constexpr std::chrono::milliseconds kCloseGrace = 1000ms;

// Why the connection failed, naming the host and port when the transport
// knows them: "could not connect to example.org port 23: Connection refused".
std::string ConnectFailureText(const std::optional<ConnectAttempt>& attempt) {
    std::string text = "could not connect";
    if (!attempt || attempt->failure.empty()) {
        return text;
    }
    if (!attempt->host.empty()) {
        text += " to " + attempt->host + " port " + std::to_string(attempt->port);
    }
    return text + ": " + attempt->failure;
}

}  // namespace

CRunSession::CRunSession(const RunOptions& options, std::ostream& errors)
    : m_options(options), m_platform(errors) {
    if (options.timeoutSeconds) {
        m_deadline = Clock::now() + std::chrono::seconds(*options.timeoutSeconds);
    }
    m_session = std::make_unique<CSession>(m_platform, &m_dialer);
    m_session->SetEvents(this);
    m_stopSignals.Watch([this](int signal) { Interrupt(signal); });
}

CRunSession::~CRunSession() {
    Shutdown();
}

// zvrun's own errors go the way of the message boxes, so that lines from
// several threads never mix.
int CRunSession::Fail(int status, const std::string& text) {
    m_platform.MessageBox("zvrun: " + text, "zvrun", MB_OK | MB_ICONERROR);
    return status;
}

bool CRunSession::TimedOut() const {
    return Clock::now() >= m_deadline;
}

void CRunSession::Interrupt(int signal) {
    std::lock_guard lock(m_mutex);
    if (m_signal == 0) {
        m_signal = signal;
    }
    m_changed.notify_all();
}

int CRunSession::Interrupted() {
    int signal = 0;
    {
        std::lock_guard lock(m_mutex);
        signal = m_signal;
    }
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
    return Fail(kExitSignalBase + signal, std::string("stopped by ") + name);
}

int CRunSession::Run(std::ostream& screen) {
    int status = Prepare();
    if (status == kExitNormal) {
        status = Connect();
    }
    if (status == kExitNormal) {
        status = RunScript();
    }
    // The screen as the script left it, before the connection ends (ending it
    // may take time, or fail to end in time).
    if (m_options.screen) {
        status = PrintScreen(screen, status);
    }
    const ShutdownEnd end = Shutdown();
    if (end != ShutdownEnd::Done) {
        LeaveUnfinished(end, status, screen);
    }
    return status;
}

// A script thread still runs a command of its own, or the transport still
// waits for its modem: leave without them. Ending the process closes the
// device, which drops DTR on a real line. A connection that did not close is
// a connection failure even when the script succeeded.
void CRunSession::LeaveUnfinished(ShutdownEnd end, int status, std::ostream& screen) {
    if (end == ShutdownEnd::ScriptsRunning) {
        Fail(status, "the script did not stop in time");
    } else {
        status = status == kExitNormal ? kExitNoConnection : status;
        Fail(status, "the connection did not close in time");
    }
    screen.flush();
    std::_Exit(status);
}

// A screen that cannot be written is reported; it decides the status only
// when nothing failed before.
int CRunSession::PrintScreen(std::ostream& screen, int status) {
    errno = 0;
    screen << CurrentPageText(m_session->Terminal()) << std::flush;
    if (screen) {
        return status;
    }
    Fail(kExitOutput, "cannot write the screen to standard output: " + WriteFailureText());
    return status == kExitNormal ? kExitOutput : status;
}

// Settings, --set values, the transport and the engine, before connecting.
int CRunSession::Prepare() {
    std::string error;
    std::optional<std::string> text =
        ReadInputOnce(m_options.scriptFile, CScriptList::kMaxScriptFileSize, error);
    if (!text) {
        return Fail(kExitUsage, "cannot read script file " + m_options.scriptFile + ": " + error);
    }
    m_scriptText = std::move(*text);
    CSessionSettings& settings = m_session->Settings();
    if (!LoadSessionSource(m_options, settings, m_session->Keys(), error)) {
        return Fail(kExitUsage, error);
    }
    for (const auto& [key, value] : m_options.settings) {
        if (!ApplySetOption(settings, key, value, error)) {
            return Fail(kExitUsage, error);
        }
    }
    const int hostType = settings.GetInt(setting::HostType);
    if (!m_session->CreateTransport()) {
        return Fail(kExitNoConnection, "no transport for connection type " + std::to_string(hostType));
    }
    m_session->SetTitle(m_options.source == SessionSource::SessionFile
                            ? m_options.sessionFile
                            : settings.GetString(setting::HostName));
    m_session->Prepare();  // starts the login script when the session has one
    return kExitNormal;
}

// Starts the connection with the screen held, so that nothing is displayed
// before the user's script exists to see it.
int CRunSession::Connect() {
    m_session->Transport()->SetHold(true);
    if (!m_session->Start()) {
        return Fail(kExitNoConnection, "could not start the connection");
    }
    switch (WaitFor([this] { return m_connected || m_closed; }, std::chrono::milliseconds::max())) {
        case WaitEnd::Interrupted:
            return Interrupted();
        case WaitEnd::TimedOut:
            return Fail(kExitTimeout, "timed out while connecting");
        case WaitEnd::Ready:
            break;
    }
    std::lock_guard lock(m_mutex);
    if (!m_connected) {
        return Fail(kExitNoConnection, ConnectFailureText(m_session->Transport()->LastConnectAttempt()));
    }
    return kExitNormal;
}

int CRunSession::RunScript() {
    // Run from the text read before, under the file's name, as the user's script.
    m_script = m_session->Scripts().StartLoaded(m_options.scriptFile, std::move(m_scriptText), false);
    m_session->Transport()->SetHold(false);
    if (!m_script) {
        return Fail(kExitUsage, "the script could not be started");
    }
    const bool autoClose = m_session->Settings().GetInt(setting::AutoClose) != 0;
    const auto ended = [&] {
        return m_script->GetState() == CScript::State::Finished || (autoClose && m_closed);
    };
    switch (WaitFor(ended, kPollStep)) {
        case WaitEnd::Interrupted:
            return Interrupted();
        case WaitEnd::TimedOut:
            return Fail(kExitTimeout,
                        "timed out after " + std::to_string(*m_options.timeoutSeconds) + " seconds");
        case WaitEnd::Ready:
            break;
    }
    const Clock::time_point graceEnd = Clock::now() + kCloseGrace;
    while (m_script->GetState() != CScript::State::Finished && Clock::now() < graceEnd) {
        std::this_thread::sleep_for(kPollStep);
    }
    if (m_script->GetState() == CScript::State::Finished) {
        return m_script->Failed() ? kExitScriptError : kExitNormal;
    }
    return Fail(kExitNoConnection, "the connection closed before the script ended");
}

template <typename Ready>
CRunSession::WaitEnd CRunSession::WaitFor(Ready ready, std::chrono::milliseconds step) {
    std::unique_lock lock(m_mutex);
    while (!ready()) {
        if (m_signal != 0) {
            return WaitEnd::Interrupted;
        }
        if (TimedOut()) {
            return WaitEnd::TimedOut;
        }
        const bool polling = step != std::chrono::milliseconds::max();
        if (!polling && m_deadline == Clock::time_point::max()) {
            m_changed.wait(lock);
        } else if (!polling || m_deadline - Clock::now() < step) {
            m_changed.wait_until(lock, m_deadline);
        } else {
            m_changed.wait_for(lock, step);
        }
    }
    return WaitEnd::Ready;
}

CRunSession::ShutdownEnd CRunSession::Shutdown() {
    // Kept in a member: the future of std::async waits for its task when it
    // is destroyed, which would defeat the time limit.
    m_stopping = std::async(std::launch::async, [this] {
        m_session->Scripts().StopAll();
        m_scriptsStopped = true;
        m_session->Shutdown();  // now only the connection is left to end
    });
    if (m_stopping.wait_for(kShutdownLimit) != std::future_status::ready) {
        return m_scriptsStopped ? ShutdownEnd::ConnectionOpen : ShutdownEnd::ScriptsRunning;
    }
    m_script.reset();
    return ShutdownEnd::Done;
}

void CRunSession::ConnectionStateChanged(TransportState state) {
    std::lock_guard lock(m_mutex);
    if (state == TransportState::Connected) {
        m_connected = true;
    }
    m_changed.notify_all();
}

void CRunSession::ConnectionClosed() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}
