// One running script: its own thread, and the gate through which it and the
// session's reader thread take turns.
//
// While the script computes, its gate is closed and the reader thread, which
// feeds it every displayed character, waits in Feed: the host's output is
// held so that no text is lost between two waits. term.Wait and term.Get open
// the gate; a match (or the wanted count of characters) closes it again and
// wakes the script. The gate starts closed, so text that arrives before the
// script first waits is held for it too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "script/host.h"
#include "script/matcher.h"
#include "script/runner.h"

// The session's side of its scripts: its services, and how it shows a
// script's messages.
class IScriptOwner : public IScriptSession {
public:
    // Shows the "Script Error" report (a message box with the stop icon).
    virtual void ShowScriptError(const std::string& report) = 0;
    // Shows a plain message, such as "Cannot load script file.".
    virtual void ShowMessage(const std::string& text) = 0;
};

class CScript : private IScriptHost {
public:
    enum class State { Created, Running, Finished };

    CScript(IScriptOwner& owner, std::string name, std::string text, bool hostInitiated);
    // Stops the script cooperatively and waits for its thread.
    ~CScript() override;
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Starts the script's thread.
    void Start();
    // Reader thread: gives the script one displayed character. Waits while
    // the script computes; returns at once when it has finished or stops.
    void Feed(char16_t character);
    // Asks the script to end: waits, sleeps and loops end, and Feed no longer
    // waits for it. Does not wait for the thread.
    void RequestStop();
    // Waits for the script's thread to end.
    void Join();

    State GetState() const { return m_state.load(); }
    // True once the script has finished because of a script error.
    bool Failed() const { return m_failed.load(); }
    const std::string& Name() const { return m_name; }

private:
    // IScriptSession: forwarded to the owner.
    std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) override;
    ScriptSettingResult SetSetting(const std::string& key, std::optional<int> index,
                                   const ScriptValue& value) override;
    void Send(const std::string& text) override;
    bool DoMenu(const std::string& path) override;
    void PlaySound(const std::string& file) override;
    void MessageBox(const std::string& text) override;
    std::unique_ptr<IScriptFile> OpenFile(const std::string& name, const std::string& mode) override;
    int System(const std::string& command) override;
    // IScriptHost: waiting, on the script's thread.
    std::string Wait(const std::vector<std::string>& patterns, ScriptTimeLimit limit,
                     const ScriptCharacterCallback& callback) override;
    std::string Get(int count, ScriptTimeLimit limit) override;
    void Sleep(std::chrono::milliseconds time) override;
    bool StopRequested() override { return m_stop.load(); }

    void ThreadMain();
    template <typename Setup>
    std::string WaitWithGateOpen(ScriptTimeLimit limit, Setup setup);
    void WakeLocked();

    IScriptOwner& m_owner;
    std::string m_name;
    std::unique_ptr<CScriptRunner> m_runner;
    std::atomic<State> m_state{State::Created};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};

    // Guards the gate, the wake flag, the matcher and the callback.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_gateOpen = false;
    bool m_woken = false;
    CScriptMatcher m_matcher;
    ScriptCharacterCallback m_callback;
    std::exception_ptr m_callbackError;

    // Sleeping is separate, so that a callback (which runs with m_mutex held)
    // may sleep too.
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepChanged;

    std::thread m_thread;
};
