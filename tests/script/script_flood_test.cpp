// Scripts in a flood of host text: a script matching inside its wait loses
// nothing even when its thread falls behind; a busy one never holds the
// reader, and what it loses is noted in the debug log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "script/script_list.h"
#include "tests/script/fake_script_owner.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that a reader held for it would fail every limit below.
constexpr std::chrono::milliseconds kLongHold = 60s;

constexpr size_t kFloodSize = 3'000'000;
constexpr size_t kPiece = 4096;  // the most a session hands over at once

// "ALARM" at the very start, filler, and "END" at the end.
std::u16string Flood() {
    std::u16string text(kFloodSize, u'z');
    text.replace(0, 5, u"ALARM");
    text.replace(kFloodSize - 3, 3, u"END");
    return text;
}

// Feeds the text in pieces, as the session's reader does.
void FeedInPieces(CScriptList& list, std::u16string_view text) {
    for (size_t at = 0; at < text.size(); at += kPiece) {
        list.PassToScripts(text.substr(at, kPiece));
    }
}

// The reader on a thread of its own; Done() can be waited for from any
// thread, also before Start.
class CFloodReader {
public:
    CFloodReader() : m_done(m_finished.get_future().share()) {}
    ~CFloodReader() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    CFloodReader(const CFloodReader&) = delete;
    CFloodReader& operator=(const CFloodReader&) = delete;

    void Start(CScriptList& list, std::u16string text) {
        m_thread = std::thread([this, &list, text = std::move(text)] {
            FeedInPieces(list, text);
            m_finished.set_value();
        });
    }
    std::shared_future<void> Done() const { return m_done; }
    bool FinishesWithin(std::chrono::milliseconds limit) const {
        return m_done.wait_for(limit) == std::future_status::ready;
    }

private:
    std::promise<void> m_finished;
    std::shared_future<void> m_done;
    std::thread m_thread;
};

// Stands in for a machine too busy to give the script a CPU: each time the
// script is about to take its input inside a wait, its thread is held until
// `until` is ready or `most` has passed.
class CHeldScript {
public:
    CHeldScript(std::shared_future<void> until, std::chrono::milliseconds most,
                std::chrono::milliseconds readerHoldLimit = kLongHold)
        : m_state(std::make_shared<State>(std::move(until), most)), m_readerHoldLimit(readerHoldLimit) {}

    CScript::Pacing Pacing() const {
        return {m_readerHoldLimit, [state = m_state] {
                    if (!state->entered.exchange(true)) {
                        state->enter.set_value();
                    }
                    state->until.wait_for(state->most);
                }};
    }
    // True once the script has been held for the first time.
    bool Entered() const { return m_state->firstHeld.wait_for(10s) == std::future_status::ready; }

private:
    struct State {
        State(std::shared_future<void> u, std::chrono::milliseconds m) : until(std::move(u)), most(m) {}
        std::shared_future<void> until;
        std::chrono::milliseconds most;
        std::atomic<bool> entered{false};
        std::promise<void> enter;
        std::shared_future<void> firstHeld = enter.get_future().share();
    };
    std::shared_ptr<State> m_state;
    std::chrono::milliseconds m_readerHoldLimit;
};

bool EndsWithin(const CScript& script, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (script.GetState() != CScript::State::Finished) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::string DroppedNote(size_t characters) {
    return "Debug:<SCRIPT INPUT DROPPED: <No Name>, " + std::to_string(characters) + " CHARACTERS>";
}

// Starts the script, holds it as `held` says, and gives it `first` so that it
// is held inside its wait before anything else arrives.
std::shared_ptr<CScript> StartHeldInItsWait(CScriptList& list, const std::string& text,
                                            const CHeldScript& held, std::u16string_view first) {
    const std::shared_ptr<CScript> script = list.StartScript(text, false, false);
    if (script == nullptr) {
        return nullptr;
    }
    script->SetPacing(held.Pacing());
    list.PassToScripts(first);
    return held.Entered() ? script : nullptr;
}

// Held off its CPU at every take for longer than the flood takes to fill its
// queue, a script waiting without a callback still sees the alarm at the very
// start of the flood, and then its end.
TEST(ScriptFloods, MatchingScriptHeldOffItsCpuSeesTheFirstText) {
    CFakeOwner owner;
    CScriptList list(owner);
    CFloodReader reader;
    const CHeldScript held(reader.Done(), 200ms);
    const std::u16string flood = Flood();
    const std::shared_ptr<CScript> script =
        StartHeldInItsWait(list, "send(term.Wait(\"ALARM\")); send(term.Wait(\"END\"));", held,
                           std::u16string_view(flood).substr(0, kPiece));
    ASSERT_NE(script, nullptr);
    reader.Start(list, flood.substr(kPiece));
    EXPECT_TRUE(reader.FinishesWithin(10s));
    EXPECT_TRUE(EndsWithin(*script, 10s));
    EXPECT_TRUE(owner.WaitForCall("Send:ALARM", 0s));
    EXPECT_TRUE(owner.WaitForCall("Send:END", 0s));
}

// Between two waits a script runs its own code; kept off its CPU there (here
// in reading a setting) while the flood fills its queue, it still finds the
// text that followed its first match when it waits again.
TEST(ScriptFloods, ScriptHeldBetweenItsWaitsSeesWhatFollowedItsMatch) {
    class CSlowSettingOwner : public CFakeOwner {
    public:
        std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) override {
            std::this_thread::sleep_for(200ms);
            return CFakeOwner::GetSetting(key, index);
        }
    };
    CSlowSettingOwner owner;
    CScriptList list(owner);
    const std::shared_ptr<CScript> script =
        list.StartScript("term.Wait(\"ALARM\"); u = term.UserID; send(term.Wait(\"SECOND\"));", false, false);
    ASSERT_NE(script, nullptr);
    script->SetPacing({kLongHold, nullptr, kLongHold});
    std::u16string flood = Flood();
    flood.replace(5, 6, u"SECOND");
    CFloodReader reader;
    reader.Start(list, flood);
    EXPECT_TRUE(reader.FinishesWithin(10s));
    EXPECT_TRUE(owner.WaitForCall("Send:SECOND"));
    list.StopAll();
}

// A script away from its input (in a message box here), or running a Wait
// callback, never holds the reader however far behind it falls; the text it
// loses is noted once it looks at its input again.
TEST(ScriptFloods, BusyScriptNeverHoldsTheReaderAndItsLossIsNoted) {
    struct BusyCase {
        const char* script;
        size_t lost;  // the "h" and the flood, less the newest kMaxPendingInput
        const char* sendsAfter;
    };
    const BusyCase cases[] = {
        {"MessageBox(\"hold\"); send(term.Get(3));", kFloodSize + 1 - CScript::kMaxPendingInput, "Send:zzz"},
        // The "h" is taken before the callback holds.
        {"function f(c) { if (c == \"h\") { MessageBox(\"hold\"); } } r = term.Wait(\"END\", 0, f); send(r);",
         kFloodSize - CScript::kMaxPendingInput, "Send:END"},
    };
    for (const BusyCase& c : cases) {
        CFakeOwner owner;
        CScriptList list(owner);
        const std::shared_ptr<CScript> script = list.StartScript(c.script, false, false);
        ASSERT_NE(script, nullptr);
        script->SetPacing({kLongHold, nullptr});
        list.PassToScripts(u'h');
        ASSERT_TRUE(owner.WaitForCall("MessageBox:hold")) << c.script;
        {
            CFloodReader reader;
            reader.Start(list, std::u16string(kFloodSize - 3, u'z') + u"END");
            EXPECT_TRUE(reader.FinishesWithin(5s)) << c.script;
        }
        owner.ReleaseBoxes();
        EXPECT_TRUE(owner.WaitForCall(DroppedNote(c.lost))) << c.script;
        EXPECT_TRUE(owner.WaitForCall(c.sendsAfter, 30s)) << c.script;
        list.StopAll();
    }
}

// A sleeping script never holds the reader either; stopped in its sleep, it
// notes what it lost as it ends.
TEST(ScriptFloods, SleepingScriptNotesItsLossWhenItEnds) {
    CFakeOwner owner;
    CScriptList list(owner);
    const std::shared_ptr<CScript> script = list.StartScript("sys.Sleep(100000);", false, false);
    ASSERT_NE(script, nullptr);
    script->SetPacing({kLongHold, nullptr});
    {
        CFloodReader reader;
        reader.Start(list, Flood());
        EXPECT_TRUE(reader.FinishesWithin(5s));
    }
    list.StopAll();
    const std::vector<std::string> calls = owner.Calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string note = "Debug:<SCRIPT INPUT DROPPED: <No Name>, ";
    EXPECT_EQ(calls[0].rfind(note, 0), 0u) << calls[0];
    // At least all but the newest quarter more than the kept characters.
    EXPECT_GE(std::stoul(calls[0].substr(note.size())), kFloodSize - CScript::kMaxPendingInput * 5 / 4);
}

// A script that cannot run at all holds the reader once for the hold limit,
// not once per feed; then the oldest text goes, as for a busy script.
TEST(ScriptFloods, MatchingScriptThatCannotRunHoldsTheReaderOnce) {
    CFakeOwner owner;
    CScriptList list(owner);
    std::promise<void> release;
    const CHeldScript held(release.get_future().share(), 30s, 50ms);
    const std::shared_ptr<CScript> script = StartHeldInItsWait(list, "send(term.Get(5));", held, u"x");
    ASSERT_NE(script, nullptr);
    const auto start = Clock::now();
    {
        CFloodReader reader;
        reader.Start(list, Flood());
        EXPECT_TRUE(reader.FinishesWithin(5s));  // one hold per feed would take 36 s
    }
    EXPECT_GE(Clock::now() - start, 50ms);
    release.set_value();
    EXPECT_TRUE(owner.WaitForCall("Send:zzzzz"));
    EXPECT_TRUE(owner.WaitForCall(DroppedNote(kFloodSize + 1 - CScript::kMaxPendingInput)));
}

// Closing the session while a script holds the reader: the reader goes on at
// once, and meanwhile the window thread can still reach the list.
TEST(ScriptFloods, StopAllReleasesAHeldReaderAtOnce) {
    CFakeOwner owner;
    CScriptList list(owner);
    CFloodReader reader;
    const CHeldScript held(reader.Done(), 10s);
    const std::shared_ptr<CScript> script = StartHeldInItsWait(list, "term.Wait(\"never\");", held, u"x");
    ASSERT_NE(script, nullptr);
    reader.Start(list, Flood());
    ASSERT_FALSE(reader.FinishesWithin(200ms));  // held by the script

    auto start = Clock::now();
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_LT(Clock::now() - start, 1s);

    start = Clock::now();
    list.StopAll();
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_TRUE(reader.FinishesWithin(1s));
    EXPECT_EQ(script->GetState(), CScript::State::Finished);
    EXPECT_TRUE(owner.Calls().empty());
}

}  // namespace
