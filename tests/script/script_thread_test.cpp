// Scripts on their own threads, fed by a "reader" thread through the gate.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "script/script_list.h"
#include "tests/common/process_state.h"
#include "tests/script/fake_script_owner.h"

namespace {

using namespace std::chrono_literals;

void FeedText(CScriptList& list, const std::u16string& text) {
    for (char16_t c : text) {
        list.PassToScripts(c);
    }
}

// Feeds characters until the list has dropped every finished script.
bool DrainsToEmpty(CScriptList& list) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        list.PassToScripts(u' ');
        if (list.Empty()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

constexpr const char* kLoginScript =
    "term.Wait(\"name:|NAME:|login:|LOGIN:\");\r\nterm.Send(term.UserID+\"<CR>\");\r\n"
    "term.Wait(\"word:|WORD:\");\r\nterm.Send(term.Password+\"<CR>\");\r\n";

TEST(ScriptThreads, LoginScriptLogsIn) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript(kLoginScript, false, false));
    FeedText(list, u"Welcome\r\nlogin: ");
    ASSERT_TRUE(owner.WaitForCall("Send:alice<CR>"));
    FeedText(list, u"Password: ");
    ASSERT_TRUE(owner.WaitForCall("Send:secret<CR>"));
    EXPECT_TRUE(DrainsToEmpty(list));
    EXPECT_EQ(owner.Calls(), (std::vector<std::string>{"Send:alice<CR>", "Send:secret<CR>"}));
}

TEST(ScriptThreads, TextBeforeTheFirstWaitIsHeldForTheScript) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(
        list.RunScript("sys.Sleep(100); r = term.Get(3); send(r); r = term.Get(3); send(r);", false, false));
    FeedText(list, u"abcdef");
    ASSERT_TRUE(owner.WaitForCall("Send:def"));
    EXPECT_EQ(owner.Calls(), (std::vector<std::string>{"Send:abc", "Send:def"}));
}

// Feeds text on a thread of its own, as the session's reader does; true when
// the feed returned within the limit.
bool FeedsWithoutWaiting(CScriptList& list, const std::u16string& text, std::future<void>& feeding) {
    feeding = std::async(std::launch::async, [&list, text] { FeedText(list, text); });
    return feeding.wait_for(5s) == std::future_status::ready;
}

// The feed never waits for a busy script; what arrives meanwhile is kept for
// the script's next wait.
TEST(ScriptThreads, TextArrivingWhileTheScriptIsBusyReachesItsNextWait) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript(
        "r = term.Get(2); send(r); MessageBox(\"hold\"); r = term.Wait(\"x\"); send(\"w\" + r);", false,
        false));
    FeedText(list, u"ab");
    ASSERT_TRUE(owner.WaitForCall("MessageBox:hold"));
    std::future<void> feeding;
    EXPECT_TRUE(FeedsWithoutWaiting(list, u"Qx", feeding));
    owner.ReleaseBoxes();
    EXPECT_TRUE(owner.WaitForCall("Send:wx"));
    EXPECT_EQ(owner.Calls(), (std::vector<std::string>{"Send:ab", "MessageBox:hold", "Send:wx"}));
}

// A script that sleeps, loops or runs a command, or whose callback does,
// holds neither the feed nor the other scripts' waits.
struct BusyCase {
    const char* name;
    const char* script;
};

class BusyScripts : public testing::TestWithParam<BusyCase> {};

TEST_P(BusyScripts, NeverHoldTheOthers) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript(GetParam().script, false, false));
    ASSERT_TRUE(list.RunScript("r = term.Wait(\"DONE\"); send(\"saw \" + r);", false, false));
    std::this_thread::sleep_for(20ms);  // let the busy script get going
    std::future<void> feeding;
    EXPECT_TRUE(FeedsWithoutWaiting(list, u"xyz DONE", feeding));
    EXPECT_TRUE(owner.WaitForCall("Send:saw DONE"));
    list.StopAll();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusyScripts,
    testing::Values(
        BusyCase{"sleeping", "sys.Sleep(100000);"}, BusyCase{"looping", "while (1) { }"},
        BusyCase{"computing_after_a_wait", "term.Get(1); while (1) { }"},
        BusyCase{"running_a_command", "sys.System(\"exec sleep 100\");"},
        BusyCase{"looping_callback", "function f(c) { while (1) { } } term.Wait(\"never\", 0, f);"},
        BusyCase{"sleeping_callback", "function f(c) { sys.Sleep(100000); } term.Wait(\"never\", 0, f);"}),
    [](const testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

TEST(ScriptThreads, TimedOutWaitIsNotSatisfiedByLaterText) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript("r = term.Wait(\"ok\", 1); send(\"[\" + r + \"]\"); r = term.Get(2); send(r);",
                               false, false));
    ASSERT_TRUE(owner.WaitForCall("Send:[]"));
    FeedText(list, u"ok");
    ASSERT_TRUE(owner.WaitForCall("Send:ok"));
    EXPECT_EQ(owner.Calls(), (std::vector<std::string>{"Send:[]", "Send:ok"}));
}

TEST(ScriptThreads, GetThatTimesOutGivesWhatArrived) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript("r = term.Get(5, 1); send(\"[\" + r + \"]\");", false, false));
    FeedText(list, u"ab");
    ASSERT_TRUE(owner.WaitForCall("Send:[ab]"));
}

TEST(ScriptThreads, CallbackSeesEveryCharacterUpToTheMatch) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(
        list.RunScript("n = 0; s = \"\"; function f(c) { n = n + 1; s = s + c; }\n"
                       "term.Wait(\"$ \", 0, f); send(\"\" + n + \":\" + s);",
                       false, false));
    FeedText(list, u"ab$ cd");
    ASSERT_TRUE(owner.WaitForCall("Send:4:ab$ "));
}

TEST(ScriptThreads, ErrorsAreReportedAndEndTheScript) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript("x = 1;\ny = 1 / 0;\nsend(\"after\");", false, false));
    ASSERT_TRUE(owner.WaitForCall("Error:Script Error:\n\n<No Name> (Line 2) : E1073 Division by zero"));
    EXPECT_TRUE(DrainsToEmpty(list));
    EXPECT_EQ(owner.Calls().size(), 1u);
}

TEST(ScriptThreads, ErrorInsideACallbackEndsTheScript) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript("function f(c) {\n x = 1 / 0;\n}\nterm.Wait(\"z\", 0, f);\nsend(\"after\");",
                               false, false));
    list.PassToScripts(u'a');
    ASSERT_TRUE(owner.WaitForCall("Error:Script Error:\n\n<No Name> (Line 2) : E1073 Division by zero"));
    EXPECT_TRUE(DrainsToEmpty(list));
    EXPECT_EQ(owner.Calls().size(), 1u);
}

TEST(ScriptThreads, TwoScriptsBothReceiveEveryCharacter) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript("r = term.Get(3); send(\"1\" + r);", false, false));
    ASSERT_TRUE(list.RunScript("r = term.Get(3); send(\"2\" + r);", false, false));
    FeedText(list, u"abc");
    EXPECT_TRUE(owner.WaitForCall("Send:1abc"));
    EXPECT_TRUE(owner.WaitForCall("Send:2abc"));
}

// The session hands over what a slice displayed in one piece: patterns split
// across pieces, controls inside them, two patterns completing on the same
// character, a partial match that restarts, and text after a match, which
// stays for the next wait.
TEST(ScriptThreads, TextHandedOverInPiecesMatchesAsCharactersDo) {
    struct PieceCase {
        const char* script;
        std::vector<std::u16string> pieces;
        std::vector<std::string> calls;
    };
    const PieceCase cases[] = {
        {"r = term.Wait(\"login:\"); send(r);", {u"Welcome\r\nlog", u"in", u": "}, {"Send:login:"}},
        {"r = term.Wait(\"\r\n$ \"); send(\"ok\");", {u"a\tb\r", u"\n$", u" "}, {"Send:ok"}},
        {"r = term.Wait(\"bc|abc\"); send(r);", {u"xxabcxx"}, {"Send:bc"}},
        {"r = term.Wait(\"abc|bc\"); send(r);", {u"xxab", u"cxx"}, {"Send:abc"}},
        {"r = term.Wait(\"aab\"); send(r);", {u"aaaaaab"}, {"Send:aab"}},
        {"term.Wait(\"one\"); r = term.Get(4); send(r); r = term.Wait(\"ee\"); send(r + term.Get(1));",
         {u"zero one two three!"},
         {"Send: two", "Send:ee!"}},
    };
    for (const PieceCase& c : cases) {
        CFakeOwner owner;
        CScriptList list(owner);
        ASSERT_TRUE(list.RunScript(c.script, false, false));
        for (const std::u16string& piece : c.pieces) {
            list.PassToScripts(std::u16string_view(piece));
        }
        EXPECT_TRUE(owner.WaitForCall(c.calls.back())) << c.script;
        list.StopAll();
        EXPECT_EQ(owner.Calls(), c.calls) << c.script;
    }
}

// A script away from its input keeps the latest kMaxPendingInput characters,
// counting those it took before and has not read yet.
TEST(ScriptThreads, ScriptAwayFromItsInputKeepsTheLatestText) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(
        list.RunScript("r = term.Get(3); send(r); MessageBox(\"hold\"); send(term.Get(2));", false, false));
    list.PassToScripts(std::u16string_view(u"abcdef"));
    ASSERT_TRUE(owner.WaitForCall("MessageBox:hold"));
    const std::u16string flood(CScript::kMaxPendingInput - 1, u'z');
    for (size_t at = 0; at < flood.size(); at += 4096) {
        list.PassToScripts(std::u16string_view(flood).substr(at, 4096));
    }
    owner.ReleaseBoxes();
    EXPECT_TRUE(owner.WaitForCall("Send:fz"));
}

// A host may not run more than kMaxHostScripts scripts at a time; further
// requests are ignored, and noted in the debug log, until one has ended.
TEST(ScriptThreads, HostStartedScriptsAreBounded) {
    CFakeOwner owner;
    CScriptList list(owner);
    for (size_t i = 0; i < CScriptList::kMaxHostScripts; ++i) {
        ASSERT_TRUE(list.RunScript("term.Wait(\"end\");", false, true)) << i;
    }
    EXPECT_FALSE(list.RunScript("send(\"ignored\");", false, true));
    EXPECT_FALSE(list.RunScript("/nonexistent-folder/a.zvs", true, true));  // not even read
    ASSERT_TRUE(list.RunScript("send(\"user\");", false, false));           // the user's are not counted
    EXPECT_TRUE(owner.WaitForCall("Send:user"));

    FeedText(list, u"end");
    ASSERT_TRUE(DrainsToEmpty(list));
    ASSERT_TRUE(list.RunScript("send(\"again\");", false, true));
    EXPECT_TRUE(owner.WaitForCall("Send:again"));
    const std::string note = "Debug:<HOST SCRIPT IGNORED: 8 RUNNING>";
    EXPECT_EQ(owner.Calls(), (std::vector<std::string>{note, note, "Send:user", "Send:again"}));
}

// No thread for a script is the script's error, reported like any other.
TEST(ScriptThreads, ScriptWithoutAThreadFailsWithAnError) {
    CFakeOwner owner;
    CScriptList list(owner, [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    for (bool host : {false, true}) {
        const std::shared_ptr<CScript> script = list.StartScript("send(\"ran\");", false, host);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetState(), CScript::State::Finished);
        EXPECT_TRUE(script->Failed());
    }
    const std::vector<std::string> calls = owner.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const std::string& call : calls) {
        EXPECT_EQ(
            call.rfind("Error:Script Error:\n\n<No Name>  (Line 1) : E1000 Other error: \"cannot start", 0),
            0u)
            << call;
    }
    EXPECT_TRUE(DrainsToEmpty(list));
}

// True once the process whose id the file holds has ended (a zombie counts:
// its parent may be gone). A killed process takes a moment to end.
bool ProcessGone(const std::string& pidFile) {
    std::ifstream in(pidFile);
    long pid = 0;
    if (!(in >> pid) || pid <= 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!ProcessEnded(pid)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

bool WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!std::ifstream(path).good() || std::ifstream(path).peek() == EOF) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Commands that scripts run: their result as C's system() gives it, and
// stopping the script ends them with everything they started.
TEST(ScriptCommands, GiveTheResultOfSystem) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript(
        "r = sys.System(\"exit 3\"); s = sys.System(\"true\"); send(\"\" + r + \",\" + s);", false, false));
    EXPECT_TRUE(owner.WaitForCall("Send:768,0"));
}

struct CommandCase {
    const char* name;
    const char* command;  // writes the process id to watch into the file PIDFILE
};

class StoppedCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(StoppedCommands, EndWithTheirProcessGroup) {
    CFakeOwner owner;
    CScriptList list(owner);
    std::string folder = testing::TempDir() + "script_command_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string pidFile = folder + "/command.pid";
    std::string command = GetParam().command;
    command.replace(command.find("PIDFILE"), 7, pidFile);
    ASSERT_TRUE(list.RunScript("sys.System('" + command + "'); send(\"after\");", false, false));
    ASSERT_TRUE(WaitForFile(pidFile));
    const auto start = std::chrono::steady_clock::now();
    list.StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(ProcessGone(pidFile)) << "process " << std::ifstream(pidFile).rdbuf();
    EXPECT_TRUE(owner.Calls().empty());
    std::remove(pidFile.c_str());
    ::rmdir(folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedCommands,
    testing::Values(CommandCase{"shell", "echo $$ > PIDFILE; exec sleep 100"},
                    CommandCase{"background_child", "sleep 100 & echo $! > PIDFILE; wait"},
                    CommandCase{"deaf_to_sigterm", "trap \"\" TERM; sleep 100 & echo $! > PIDFILE; wait"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(ScriptThreads, ScriptFilesAreLoadedOrReported) {
    CFakeOwner owner;
    CScriptList list(owner);
    EXPECT_FALSE(list.RunScript("/nonexistent-folder/a.zvs", true, false));
    EXPECT_EQ(owner.Calls(), std::vector<std::string>{"Message:Cannot load script file."});

    const std::string path = testing::TempDir() + "script_thread_test.zvs";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("send(\"hi\");\n\n\nx = -1;\n", file);
    std::fclose(file);
    EXPECT_TRUE(list.RunScript(path, true, false));
    EXPECT_TRUE(owner.WaitForCall("Send:hi"));
    EXPECT_TRUE(
        owner.WaitForCall("Error:Script Error:\n\n" + path + " (Line 4) : E1011 Unexpected character"));
    std::remove(path.c_str());
}

// The session closes while another thread is starting a script: the close
// finds the script in the list and must not return before its thread ends.
TEST(ScriptThreads, StopAllWaitsForAScriptStartedMeanwhile) {
    CFakeOwner owner;
    CScriptList list(owner);
    std::shared_ptr<CScript> script;
    std::thread starter([&] { script = list.StartScript("term.Wait(\"never\");", false, false); });
    while (list.Empty()) {
        std::this_thread::yield();
    }
    list.StopAll();
    starter.join();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetState(), CScript::State::Finished);
}

// Closing the session ends every kind of script promptly, also while the
// reader thread is held by one of them.
struct StopCase {
    const char* name;
    const char* script;
};

class StoppingScripts : public testing::TestWithParam<StopCase> {};

TEST_P(StoppingScripts, EndCooperatively) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript(GetParam().script, false, false));
    std::thread reader([&] { FeedText(list, u"xyz"); });
    std::this_thread::sleep_for(50ms);  // let the script get going
    const auto start = std::chrono::steady_clock::now();
    list.StopAll();
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_FALSE(list.RunScript("send(\"late\");", false, false));
    for (const std::string& call : owner.Calls()) {
        EXPECT_EQ(call.rfind("Error:", 0), std::string::npos) << call;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppingScripts,
    testing::Values(
        StopCase{"endless_loop", "while (1) { }"}, StopCase{"waiting", "term.Wait(\"never\");"},
        StopCase{"sleeping", "sys.Sleep(100000);"},
        StopCase{"long_wait", "term.Wait(\"never\", 2000000000);"},
        StopCase{"endless_callback", "function f(c) { while (1) { } } term.Wait(\"never\", 0, f);"},
        StopCase{"sleeping_callback", "function f(c) { sys.Sleep(100000); } term.Wait(\"q\", 0, f);"}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
