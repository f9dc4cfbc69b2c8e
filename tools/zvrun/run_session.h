// One headless session run by zvrun: the session core that the terminal
// program's windows also use, through the headless platform. Runs one user-started script to its end, until
// the time-out or until SIGINT or SIGTERM arrives; either way the session then ends its scripts, the commands
// they run and its connection.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

#include "platform/headless_platform.h"
#include "session/session.h"
#include "tools/zvrun/run_options.h"
#include "tools/zvrun/stop_signals.h"
#include "transport/tapi_dialer.h"

class CRunSession final : private ISessionEvents {
public:
    // The exit status after a stop signal: 128 + the signal's number (130 for
    // SIGINT, 143 for SIGTERM), as shells report a command ended by it.
    static constexpr int kExitSignalBase = 128;

    // Messages (message boxes and zvrun's own errors) go to `errors`.
    CRunSession(const RunOptions& options, std::ostream& errors);
    ~CRunSession() override;
    CRunSession(const CRunSession&) = delete;
    CRunSession& operator=(const CRunSession&) = delete;

    // Runs the session and gives the exit status. The final screen is printed
    // to `screen` when the options ask for it.
    int Run(std::ostream& screen);

private:
    using Clock = std::chrono::steady_clock;
    enum class WaitEnd { Ready, TimedOut, Interrupted };
    // How ending the session went: done, or stuck in the scripts or in
    // closing the connection (a modem that answers no hang-up).
    enum class ShutdownEnd { Done, ScriptsRunning, ConnectionOpen };

    int Prepare();
    int Connect();
    int RunScript();
    // Ends the scripts, then the connection, within kShutdownLimit.
    ShutdownEnd Shutdown();
    // Reports a shutdown that did not finish and leaves the program.
    [[noreturn]] void LeaveUnfinished(ShutdownEnd end, int status, std::ostream& screen);
    // Waits until `ready` holds, the deadline passes or a stop signal arrives.
    template <typename Ready>
    WaitEnd WaitFor(Ready ready, std::chrono::milliseconds step);
    int PrintScreen(std::ostream& screen, int status);
    int Fail(int status, const std::string& text);
    bool TimedOut() const;
    // A stop signal arrived (watcher thread).
    void Interrupt(int signal);
    // The exit status after a stop signal, with its message.
    int Interrupted();

    // ISessionEvents (reader thread).
    void ConnectionStateChanged(TransportState state) override;
    void ConnectionClosed() override;

    const RunOptions& m_options;
    Clock::time_point m_deadline = Clock::time_point::max();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_connected = false;
    bool m_closed = false;
    int m_signal = 0;  // the first stop signal, 0 while none arrived

    CHeadlessPlatform m_platform;
    // The modem dialer that modem sessions dial through; declared before the
    // session so that it outlives the session's transport.
    CTapiDialer m_dialer{m_platform};
    std::unique_ptr<CSession> m_session;
    std::string m_scriptText;  // read once by Prepare
    std::shared_ptr<CScript> m_script;
    std::future<void> m_stopping;
    std::atomic<bool> m_scriptsStopped{false};  // set by the shutdown task
    // Last: its watcher calls Interrupt, so it goes first. It is constructed
    // before any thread of the session starts.
    CStopSignals m_stopSignals;
};
