// One running script: its own thread, and the queue of displayed characters
// through which the session's reader thread feeds it.
//
// Feed appends the text to the script's input and returns. The script takes
// its input only inside term.Wait and term.Get, where its own thread takes
// everything that has arrived at once and runs the Wait callback and the
// matcher over it, so text that arrives while it computes, sleeps or runs a
// command is kept for its next wait (from the moment the script is created),
// while the screen and the other scripts go on. A script that stays away from
// its input for long keeps only the latest kMaxPendingInput characters; what
// goes is counted and noted once in the session's debug log.
//
// The one time the reader waits: a script inside Wait or Get without a
// callback does nothing but take its queue and match it, so when it falls
// behind (half its limit queued or taken and unread) the reader gives it up
// to kReaderHoldLimit to catch up rather than drop text that the script would
// have seen had it had a CPU. The same holds for kBetweenWaits after such a
// wait ends: a script that waits in a loop is back in its next wait at once
// when it has a CPU. A sleeping or computing script, or one running a Wait
// callback, never holds the reader beyond that.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "script/host.h"
#include "script/matcher.h"
#include "script/runner.h"
#include "script/shell_command.h"

// The session's side of its scripts: its services, and how it shows a
// script's messages.
class IScriptOwner : public IScriptSession {
public:
    // Shows the "Script Error" report (a message box with the stop icon).
    virtual void ShowScriptError(const std::string& report) = 0;
    // Shows a plain message, such as "Cannot load script file.".
    virtual void ShowMessage(const std::string& text) = 0;
    // Writes a note into the session's debug log (the capture file while the
    // CaptureDebug setting is on); nothing when there is no such log.
    virtual void WriteDebugLog(const std::string& text) = 0;
};

// Creates a script's thread running `body`; throws (std::system_error) when
// the system cannot create one.
using ScriptThreadStarter = std::function<std::thread(std::function<void()> body)>;

// The starter of the running program: a std::thread.
std::thread StartScriptThread(std::function<void()> body);

class CScript : private IScriptHost {
public:
    enum class State { Created, Running, Finished };

    // The most characters kept for a script between two of its waits.
    static constexpr size_t kMaxPendingInput = size_t{1} << 20;

    // The longest the reader waits for a matching script to make room in its
    // queue. Long enough to ride out a script thread kept off its CPU for a
    // few scheduler periods on a loaded machine; short enough that the screen
    // stalls no longer than a moment if the script still cannot run. Once it
    // has passed, the reader waits no more until the script next takes its
    // queue.
    static constexpr std::chrono::milliseconds kReaderHoldLimit{250};
    // How long after leaving a wait a script still counts as matching for a
    // reader that finds its queue full: a few scheduler periods, the longest
    // a script that computes after its wait may stall the screen in a flood.
    static constexpr std::chrono::milliseconds kBetweenWaits{50};

    // Lets a test stand in for a busy machine: beforeTaking runs on the
    // script's thread (no lock held) each time a wait is about to take text
    // that has arrived, and readerHoldLimit and betweenWaits replace
    // kReaderHoldLimit and kBetweenWaits.
    struct Pacing {
        std::chrono::milliseconds readerHoldLimit = kReaderHoldLimit;
        std::function<void()> beforeTaking;
        std::chrono::milliseconds betweenWaits = kBetweenWaits;
    };

    CScript(IScriptOwner& owner, std::string name, std::string text, bool hostInitiated);
    // Stops the script cooperatively and waits for its thread.
    ~CScript() override;
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Starts the script's thread. When no thread can be had, the script
    // finishes at once with a script error, reported like any other.
    void Start(const ScriptThreadStarter& starter = StartScriptThread);
    // Reader thread: gives the script displayed characters, in order. Waits
    // (at most the hold limit) only while the script matches inside a wait
    // and has fallen behind; a stop request or the script's end wakes it.
    void Feed(std::u16string_view text);
    // Asks the script to end: waits, sleeps, loops and commands end. Does not
    // wait for the thread.
    void RequestStop();
    // Waits for the script's thread to end.
    void Join();
    // Any thread, at any time.
    void SetPacing(Pacing pacing);

    State GetState() const { return m_state.load(); }
    // True once the script has finished because of a script error.
    bool Failed() const { return m_failed.load(); }
    bool HostInitiated() const { return m_hostInitiated; }
    const std::string& Name() const { return m_name; }

private:
    using Clock = std::chrono::steady_clock;

    // IScriptSession: forwarded to the owner.
    std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) override;
    ScriptSettingResult SetSetting(const std::string& key, std::optional<int> index,
                                   const ScriptValue& value) override;
    void Send(const std::string& text) override;
    bool DoMenu(const std::string& path) override;
    void PlaySound(const std::string& file) override;
    void MessageBox(const std::string& text) override;
    std::unique_ptr<IScriptFile> OpenFile(const std::string& name, const std::string& mode) override;
    // IScriptHost: on the script's thread, each ended by a stop request.
    std::string Wait(const std::vector<std::string>& patterns, ScriptTimeLimit limit,
                     const ScriptCharacterCallback& callback) override;
    std::string Get(int count, ScriptTimeLimit limit) override;
    void Sleep(std::chrono::milliseconds time) override;
    int System(const std::string& command) override;
    bool StopRequested() override { return m_stop.load(); }

    void ThreadMain();
    void Finish(const std::optional<CScriptException>& error);
    // Gives input to the matcher (and the callback) until it is satisfied or
    // the time runs out; the matcher's result.
    std::string Collect(ScriptTimeLimit limit, const ScriptCharacterCallback& callback);
    std::string CollectInput(ScriptTimeLimit limit, const ScriptCharacterCallback& callback);
    // Marks the time the script does nothing but match its input, during
    // which the reader may wait for it.
    void SetMatching(bool matching);
    // Makes sure that taken input is left to read, taking what has arrived
    // (waiting for it until the deadline); false once the deadline has passed
    // with nothing to read. Throws CScriptStopped on a stop request.
    bool TakeInput(Clock::time_point deadline);
    // Forgets the oldest input beyond kMaxPendingInput, taken or not.
    void DropInputBeyondLimit();
    // Forgets the oldest queued text beyond `keep` characters (m_mutex held).
    void DropQueuedBeyond(size_t keep);
    // Reader, m_mutex held: waits until the script has read enough to leave
    // room for `length` more characters, ends, stops matching or the hold
    // limit passes.
    void WaitForRoom(size_t length, std::unique_lock<std::mutex>& lock);
    // Whether the reader may add `length` characters without holding (m_mutex held).
    bool RoomFor(size_t length) const;
    // Script thread, m_mutex held: records how much taken text is unread.
    void SetUnread(size_t unread);
    // Writes the count of dropped characters not yet noted, if any, to the
    // debug log; true when it wrote. No lock may be held.
    bool NoteDroppedInput();
    // Gives a run of taken input to the callback and the matcher; the run's
    // result as the matcher gives it.
    CScriptMatcher::RunResult Examine(std::u16string_view text, const ScriptCharacterCallback& callback);

    IScriptOwner& m_owner;
    std::string m_name;
    bool m_hostInitiated;
    std::unique_ptr<CScriptRunner> m_runner;
    std::atomic<State> m_state{State::Created};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};

    // Guards the input, the flags below and the latch of the running command.
    std::mutex m_mutex;
    // Input for a script that waits for it, a held reader, or a stop request.
    std::condition_variable m_changed;
    // Room in the queue, the end of matching or of the script: for a held reader.
    std::condition_variable m_roomMade;
    std::u16string m_input;
    bool m_waitingForInput = false;
    bool m_matching = false;                           // inside Wait or Get without a callback
    std::chrono::steady_clock::time_point m_leftWait;  // when such a wait last ended
    bool m_readerHeld = false;                         // the reader waits in Feed for room
    bool m_holdSpent = false;                          // the reader gave up waiting since the last take
    size_t m_unread = 0;   // taken text unread, as of the script's last take or wait
    size_t m_dropped = 0;  // characters dropped and not yet noted
    bool m_ended = false;  // the script has run; input is no longer kept
    CStopLatch* m_commandStop = nullptr;
    Pacing m_pacing;

    // Used on the script's thread only: input taken from m_input, read up
    // to m_takenRead (the rest is left for the next wait), and the matcher.
    std::u16string m_taken;
    size_t m_takenRead = 0;
    CScriptMatcher m_matcher;
    bool m_dropNoted = false;  // this wait has noted dropped input

    std::thread m_thread;
};
