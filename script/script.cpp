#include "script/script.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "script/error.h"

namespace {

// The longest time a wait or a sleep may ask for; longer times are cut to it
// so that the deadline cannot overflow the clock.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24 * 30);

// After taking at least kFloodInput characters at once, a script lets the
// next text gather for kGatherTime before it looks again.
constexpr size_t kFloodInput = 1024;
constexpr std::chrono::milliseconds kGatherTime{1};

// A held reader goes on once the script's queue and its unread taken text
// leave room for the text below this mark. The rest of the limit takes what
// arrives while the script goes from one wait to its next (running its own
// code, when the reader does not wait for it), so that a script that matches
// often does not lose text there when its thread is kept off its CPU.
constexpr size_t kReaderHoldMark = CScript::kMaxPendingInput / 2;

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
    m_roomMade.notify_all();
}

void CScript::SetPacing(Pacing pacing) {
    std::lock_guard lock(m_mutex);
    m_pacing = std::move(pacing);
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
        std::u16string().swap(m_input);
        m_roomMade.notify_all();
    }
    std::u16string().swap(m_taken);
    m_takenRead = 0;
    NoteDroppedInput();
    if (error) {
        m_failed = true;
        m_owner.ShowScriptError(FormatScriptErrorReport(*error));
    }
    // Only now may the session drop the script (its destructor joins this thread).
    m_state = State::Finished;
}

// ------------------------------------------------------------ reader thread

// The input may grow a quarter beyond its limit before the oldest text goes,
// so that dropping it (a copy of the rest) happens once per many feeds.
void CScript::Feed(std::u16string_view text) {
    std::unique_lock lock(m_mutex);
    if (m_ended || m_stop || text.empty()) {
        return;
    }
    if (!RoomFor(text.size())) {
        WaitForRoom(text.size(), lock);
        if (m_ended || m_stop) {
            return;
        }
    }
    const bool wasEmpty = m_input.empty();
    m_input.append(text);
    if (m_input.size() > kMaxPendingInput + kMaxPendingInput / 4) {
        DropQueuedBeyond(kMaxPendingInput);
    }
    // A waiting script sleeps only while its input is empty.
    if (m_waitingForInput && wasEmpty) {
        m_changed.notify_all();
    }
}

// A matching script's thread only takes its queue and runs the matcher over
// it, which is quick once it has a CPU; the reader waits for that instead of
// dropping text. Once the limit has passed without room, the reader goes on
// as for a busy script until the script takes its queue again, so a script
// that cannot run costs the screen one hold, not one per feed.
void CScript::WaitForRoom(size_t length, std::unique_lock<std::mutex>& lock) {
    if (m_holdSpent) {
        return;
    }
    const Clock::time_point limit = Clock::now() + m_pacing.readerHoldLimit;
    // Matching, the script may hold the reader up to the limit; between two
    // waits only until betweenWaits after the last one ended.
    const auto holdUntil = [&] {
        return m_matching ? limit : std::min(limit, m_leftWait + m_pacing.betweenWaits);
    };
    if (Clock::now() >= holdUntil()) {
        return;
    }
    m_readerHeld = true;
    m_changed.notify_all();  // a script letting a flood gather looks at once
    bool room = RoomFor(length);
    while (!room && !m_ended && !m_stop.load()) {
        const Clock::time_point until = holdUntil();
        if (Clock::now() >= until) {
            break;
        }
        m_roomMade.wait_until(lock, until);
        room = RoomFor(length);
    }
    m_readerHeld = false;
    m_holdSpent = !room;
}

// A piece larger than the room fits once the script has read everything.
bool CScript::RoomFor(size_t length) const {
    const size_t held = m_unread + m_input.size();
    return held + length <= kReaderHoldMark || held == 0;
}

void CScript::SetUnread(size_t unread) {
    m_unread = unread;
    if (m_readerHeld) {
        m_roomMade.notify_all();
    }
}

void CScript::DropQueuedBeyond(size_t keep) {
    if (m_input.size() > keep) {
        const size_t dropped = m_input.size() - keep;
        m_input.erase(0, dropped);  // the oldest text goes first
        m_dropped += dropped;
    }
}

// ------------------------------------------------------------ script thread

void CScript::DropInputBeyondLimit() {
    std::lock_guard lock(m_mutex);
    DropQueuedBeyond(kMaxPendingInput);
    const size_t held = m_taken.size() - m_takenRead + m_input.size();
    if (held > kMaxPendingInput) {
        // Never beyond m_taken: m_input is within the limit.
        m_takenRead += held - kMaxPendingInput;
        m_dropped += held - kMaxPendingInput;
    }
    SetUnread(m_taken.size() - m_takenRead);
}

bool CScript::NoteDroppedInput() {
    size_t dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        dropped = std::exchange(m_dropped, 0);
    }
    if (dropped == 0) {
        return false;
    }
    m_owner.WriteDebugLog("<SCRIPT INPUT DROPPED: " + m_name + ", " + std::to_string(dropped) +
                          " CHARACTERS>");
    return true;
}

void CScript::SetMatching(bool matching) {
    std::lock_guard lock(m_mutex);
    m_matching = matching;
    if (!matching) {
        m_leftWait = Clock::now();
    }
    SetUnread(m_taken.size() - m_takenRead);
}

bool CScript::TakeInput(Clock::time_point deadline) {
    if (m_stop) {
        throw CScriptStopped{};
    }
    if (m_takenRead < m_taken.size()) {
        return true;
    }
    std::unique_lock lock(m_mutex);
    SetUnread(0);
    if (m_taken.size() >= kFloodInput) {
        // The host sends a flood: its text gathers for a moment (the reader
        // wakes no script that is not waiting) instead of waking the script
        // for every slice the reader hands over; a reader waiting for room
        // ends the moment.
        m_changed.wait_until(lock, std::min(Clock::now() + kGatherTime, deadline),
                             [this] { return m_stop.load() || m_readerHeld; });
    }
    const auto ready = [this] { return !m_input.empty() || m_stop.load(); };
    m_waitingForInput = true;
    if (deadline == Clock::time_point::max()) {
        m_changed.wait(lock, ready);
    } else {
        m_changed.wait_until(lock, deadline, ready);
    }
    m_waitingForInput = false;
    if (m_pacing.beforeTaking && !m_input.empty()) {
        const std::function<void()> beforeTaking = m_pacing.beforeTaking;
        lock.unlock();
        beforeTaking();
        lock.lock();
    }
    if (m_stop) {
        throw CScriptStopped{};
    }
    if (m_input.empty()) {
        return false;
    }
    DropQueuedBeyond(kMaxPendingInput);
    // The buffers trade places, so neither allocates once both have grown.
    m_taken.clear();
    m_taken.swap(m_input);
    m_takenRead = 0;
    m_holdSpent = false;
    SetUnread(m_taken.size());
    return true;
}

// With a callback every character is handed over on its own, in order, up to
// the one that completes the wait; without one the matcher takes the run.
CScriptMatcher::RunResult CScript::Examine(std::u16string_view text,
                                           const ScriptCharacterCallback& callback) {
    if (!m_matcher.Active()) {
        return {text.size(), false};  // only empty patterns: nothing can match, the text passes unseen
    }
    if (!callback) {
        return m_matcher.FeedRun(text);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (m_stop) {
            throw CScriptStopped{};
        }
        callback(static_cast<char>(text[i] & 0xFF));
        if (m_matcher.Feed(text[i])) {
            return {i + 1, true};
        }
    }
    return {text.size(), false};
}

// Only a wait without a callback may hold the reader: a callback runs script
// code for every character, which may take any time.
std::string CScript::Collect(ScriptTimeLimit limit, const ScriptCharacterCallback& callback) {
    if (callback) {
        return CollectInput(limit, callback);
    }
    SetMatching(true);
    std::string result;
    try {
        result = CollectInput(limit, nullptr);
    } catch (...) {
        SetMatching(false);
        throw;
    }
    SetMatching(false);
    return result;
}

// Dropped text is noted at the first take that finds some, at most once per
// wait; what is dropped later in the same wait is noted with the next note.
std::string CScript::CollectInput(ScriptTimeLimit limit, const ScriptCharacterCallback& callback) {
    const Clock::time_point deadline =
        limit ? Clock::now() + std::min(*limit, kLongestWait) : Clock::time_point::max();
    DropInputBeyondLimit();
    m_dropNoted = false;
    while (TakeInput(deadline)) {
        if (!m_dropNoted) {
            m_dropNoted = NoteDroppedInput();
        }
        const std::u16string_view unread = std::u16string_view(m_taken).substr(m_takenRead);
        const CScriptMatcher::RunResult examined = Examine(unread, callback);
        m_takenRead += examined.taken;
        if (examined.complete) {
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
