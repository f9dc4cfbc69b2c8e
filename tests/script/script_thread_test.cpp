// Scripts on their own threads, fed by a "reader" thread through the gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "script/script_list.h"

namespace {

using namespace std::chrono_literals;

// Records what the scripts ask of their session; tests wait for calls with
// a deadline instead of sleeping.
class CFakeOwner : public IScriptOwner {
public:
    std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) override {
        if (index) {
            return std::nullopt;
        }
        if (key == "UserID") {
            return ScriptValue::String("alice");
        }
        if (key == "Password") {
            return ScriptValue::String("secret");
        }
        return std::nullopt;
    }
    ScriptSettingResult SetSetting(const std::string&, std::optional<int>, const ScriptValue&) override {
        return ScriptSettingResult::NotFound;
    }
    void Send(const std::string& text) override { Record("Send:" + text); }
    bool DoMenu(const std::string& path) override {
        Record("DoMenu:" + path);
        return true;
    }
    void PlaySound(const std::string& file) override { Record("PlaySound:" + file); }
    void MessageBox(const std::string& text) override { Record("MessageBox:" + text); }
    std::unique_ptr<IScriptFile> OpenFile(const std::string&, const std::string&) override { return nullptr; }
    int System(const std::string&) override { return 0; }
    void ShowScriptError(const std::string& report) override { Record("Error:" + report); }
    void ShowMessage(const std::string& text) override { Record("Message:" + text); }

    bool WaitForCall(const std::string& call, std::chrono::milliseconds limit = 5000ms) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(
            lock, limit, [&] { return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end(); });
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void Record(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
};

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

TEST(ScriptThreads, OutputIsHeldWhileTheScriptComputes) {
    CFakeOwner owner;
    CScriptList list(owner);
    ASSERT_TRUE(list.RunScript(
        "r = term.Get(2); sys.Sleep(200); send(r); r = term.Wait(\"x\"); send(\"w\" + r);", false, false));
    FeedText(list, u"ab");
    // The next character waits until the script waits again, after its send.
    list.PassToScripts(u'Q');
    EXPECT_EQ(owner.Calls(), std::vector<std::string>{"Send:ab"});
    list.PassToScripts(u'x');
    EXPECT_TRUE(owner.WaitForCall("Send:wx"));
}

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
    EXPECT_TRUE(owner.WaitForCall("Error:Script Error:\n\n" + path +
                                  "  (Line 4) : E1011 Unexpected character: \"-\""));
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
