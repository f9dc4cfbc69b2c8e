// The session adapter on its own: a real engine, a recording transport and
// the test platform; the test thread plays the reader.
#include "script/session_scripts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/common/test_platform.h"

namespace {

// Collects what the engine writes to its capture, so the test can count the notes it adds.
class CRecordingCapture : public ICaptureFile {
public:
    void Write(const char* data, size_t length) override { m_text.append(data, length); }
    // Read with the engine's screen lock held, as the engine writes.
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Records every byte that scripts send; each send counts as delivered.
class CRecordingTransport : public ITerminalTransport {
public:
    bool Send(const uint8_t* data, size_t length) override {
        // Script threads send while the test thread reads, hence the lock.
        std::lock_guard lock(m_mutex);
        m_sent.append(reinterpret_cast<const char*>(data), length);
        return true;
    }
    void ApplySettings() override {}
    // Returns a copy taken under the lock, so a caller can poll while scripts keep sending.
    std::string Sent() {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    std::mutex m_mutex;
    std::string m_sent;
};

class SessionScriptsTest : public ::testing::Test {
protected:
    // The members are built in declaration order, so the terminal and the scripts get a platform
    // and a transport that already exist; the transport is set before any script can run.
    SessionScriptsTest() : m_terminal(m_platform), m_scripts(m_terminal, m_platform) {
        m_terminal.SetScripts(&m_scripts);
        m_scripts.SetTransport(&m_transport);
    }
    // The session starts once its settings are in place.
    void SetUp() override { m_terminal.Prepare(); }
    // Stop the scripts first, then detach them, so the terminal holds no pointer to the scripts
    // member, which is destroyed before it.
    ~SessionScriptsTest() override {
        m_scripts.StopAll();
        m_terminal.SetScripts(nullptr);
    }

    // Runs a script to its end (it must not wait for host text).
    void RunToEnd(const std::string& text) {
        // With both flags false the text is the script itself, not a file name, and it does not
        // count against the host-script bound.
        const std::shared_ptr<CScript> script = m_scripts.StartScript(text, false, false);
        ASSERT_NE(script, nullptr);
        // Join blocks until the script ends, so a script that waits for host text would hang here,
        // since nothing is received.
        script->Join();
    }
    void Receive(const std::string& text) {
        m_terminal.Receive(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // Script threads add messages, so they are copied under the platform's lock.
    std::vector<CTestPlatform::ShownMessage> Messages() {
        std::lock_guard lock(m_platform.lock);
        return m_platform.messages;
    }

    CTestPlatform m_platform;
    CRecordingTransport m_transport;
    CVT420Terminal m_terminal;
    CSessionScripts m_scripts;
};

TEST_F(SessionScriptsTest, SendDecodesKeyNotation) {
    // The key notation <CR> becomes a carriage return and the escape for hexadecimal 41 becomes
    // "A", giving "id\rA".
    RunToEnd("term.Send(\"id<CR>\\x41\"); term.Send(\"\\xZZ\");");
    EXPECT_EQ(m_transport.Sent(), "id\rA\\xZZ");  // a malformed escape is sent as written
}

TEST_F(SessionScriptsTest, WaitSeesWhatTheEngineDisplays) {
    const std::shared_ptr<CScript> script =
        m_scripts.StartScript("x = term.Wait(\"ok\"); term.Send(\"[\" + x + \"]\");", false, false);
    ASSERT_NE(script, nullptr);
    // The text arrives before the script may have reached Wait, yet Wait still finds it; it
    // returns only the matched "ok", not the whole line.
    Receive("not yet... ok");  // held until the script waits
    script->Join();
    EXPECT_EQ(m_transport.Sent(), "[ok]");
}

TEST_F(SessionScriptsTest, SettingsReachTheEngineThroughApplyChanges) {
    RunToEnd("term.Columns = 132; term.Lines = 36;");
    EXPECT_EQ(m_terminal.Columns(), 132);
    EXPECT_EQ(m_terminal.Lines(), 36);
    // Setting Lines also sets the screen's page length.
    EXPECT_EQ(m_terminal.Screen().LinesPerPage(), 36);

    int calls = 0;
    // Once a change handler is installed, changes go to it instead of the engine; the UserID
    // change alone does not make Any() true.
    m_scripts.SetChangeHandler([&calls](CTermChanges& changes) { calls += changes.Any() ? 1 : 0; });
    RunToEnd("term.UserID = \"u\"; term.Columns = 80;");
    EXPECT_EQ(calls, 1);                   // only the Columns change needs a refresh
    EXPECT_EQ(m_terminal.Columns(), 132);  // the handler, not the engine, took it
}

TEST_F(SessionScriptsTest, ElementsAndRefusedValues) {
    // An element index reads one entry of a blob setting.
    EXPECT_EQ(m_scripts.GetSetting("TabList", 8)->NumberValue(),
              m_terminal.Settings().GetBlob(setting::TabList)[8]);
    // A blob without an index, and an index past the end, are both refused.
    EXPECT_FALSE(m_scripts.GetSetting("TabList", std::nullopt));
    EXPECT_FALSE(m_scripts.GetSetting("ButtonCaption", 32));
    // 100 is not accepted as a column count.
    EXPECT_EQ(m_scripts.SetSetting("Columns", std::nullopt, ScriptValue::Number(100)),
              ScriptSettingResult::InvalidValue);
    // Port and HostScript cannot be set from a script at all.
    EXPECT_EQ(m_scripts.SetSetting("Port", 0, ScriptValue::Number(1)), ScriptSettingResult::NotFound);
    EXPECT_EQ(m_scripts.SetSetting("HostScript", std::nullopt, ScriptValue::Number(1)),
              ScriptSettingResult::NotFound);
    // A number stored into a text element reads back as its text.
    EXPECT_EQ(m_scripts.SetSetting("ButtonCaption", 3, ScriptValue::Number(7)), ScriptSettingResult::Stored);
    EXPECT_EQ(m_scripts.GetSetting("ButtonCaption", 3)->ToString(), "7");
}

TEST_F(SessionScriptsTest, DoMenuPostsTheCommandOfTheSuppliedMenus) {
    CMenuItem window{"&Window", 0, true, {CMenuItem{"&Hold Screen", 32790, false, {}}}};
    m_scripts.SetMenuBar({window});
    // Menu paths drop the ampersands of the captions; an item that is not found shows an error box
    // instead of posting a command.
    RunToEnd("term.DoMenu(\"Window: Hold Screen\"); term.DoMenu(\"Window: Nothing\");");
    EXPECT_EQ(m_platform.postedCommands, std::vector<int>{32790});
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("E1083"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].style, unsigned{MB_OK | MB_ICONERROR});
    EXPECT_EQ(messages[0].caption, "Zorvane");
}

// Waits (bounded, as a failure guard only) until the transport has seen `text`.
bool SentEventually(CRecordingTransport& transport, const std::string& text) {
    // The ten-second bound only keeps a broken test from hanging; a passing run returns as soon as
    // the text matches.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (transport.Sent() != text) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(SessionScriptsTest, KeyActionsRunMenusAndScripts) {
    CMenuItem window{"&Window", 0, true, {CMenuItem{"&Hold Screen", 32790, false, {}}}};
    m_scripts.SetMenuBar({window});

    EXPECT_TRUE(m_scripts.CarryOutKeyAction({KeyMap::kMenuCommand, "Window: Hold Screen"}));
    // A missing item still counts as handled here, and unlike DoMenu it shows no message.
    EXPECT_TRUE(m_scripts.CarryOutKeyAction({KeyMap::kMenuCommand, "Window: Nothing"}));
    EXPECT_EQ(m_platform.postedCommands, std::vector<int>{32790});

    EXPECT_TRUE(m_scripts.CarryOutKeyAction({KeyMap::kRunScript, "term.Send(\"t\");"}));
    // Scripts started by key actions run on their own threads, so the test polls for their output.
    EXPECT_TRUE(SentEventually(m_transport, "t"));

    const std::string file = testing::TempDir() + "key_action.zvs";
    // The temporary stream is closed at the end of this statement, before the script reads the
    // file.
    std::ofstream(file) << "term.Send(\"f\");\n";
    EXPECT_TRUE(m_scripts.CarryOutKeyAction({KeyMap::kRunScriptFile, file}));
    EXPECT_TRUE(SentEventually(m_transport, "tf"));

    // VT keys and sequences become bytes in the keyboard translation, not here.
    EXPECT_FALSE(m_scripts.CarryOutKeyAction({11, ""}));
    EXPECT_FALSE(m_scripts.CarryOutKeyAction({KeyMap::kSendSequence, "x"}));
    // Nothing was sent by the refused actions.
    EXPECT_EQ(m_transport.Sent(), "tf");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SessionScriptsTest, StopAllEndsWaitingScriptsQuietly) {
    // One script blocks in Wait and the other keeps busy in a loop; StopAll has to end both.
    const std::shared_ptr<CScript> waiting = m_scripts.StartScript("term.Wait(\"never\");", false, false);
    const std::shared_ptr<CScript> looping = m_scripts.StartScript("while (1) { }", false, false);
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(looping, nullptr);
    m_scripts.StopAll();
    EXPECT_EQ(waiting->GetState(), CScript::State::Finished);
    EXPECT_EQ(looping->GetState(), CScript::State::Finished);
    EXPECT_TRUE(Messages().empty());
    // Once stopped, the session refuses new scripts.
    EXPECT_EQ(m_scripts.StartScript("x = 1;", false, false), nullptr);  // a closed session starts nothing
    // Receive must not block now that no script will take the text.
    Receive("text after the end is not held");
}

TEST_F(SessionScriptsTest, UnreadableFileShowsTheMessage) {
    // With the second flag true the text is a file name; a file that cannot be read gives no
    // script and one message.
    EXPECT_EQ(m_scripts.StartScript("/nonexistent/script.zvs", true, false), nullptr);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Cannot load script file.");
}

// A host that asks for more scripts than the session runs at a time: the
// requests beyond the bound are noted in the CaptureDebug log.
TEST_F(SessionScriptsTest, IgnoredHostScriptsAreNotedInTheDebugLog) {
    CRecordingCapture capture;
    m_terminal.SetCapture(&capture);
    // Each request is a host-started script that waits for text that never comes, so it stays
    // running and keeps its place in the bound.
    const std::string request = "\x1bP$tterm.Wait(\"end\");\x1b\\";
    const std::string note = "<HOST SCRIPT IGNORED: 8 RUNNING>";
    const auto notes = [&] {
        // The engine writes the capture with the screen lock held, so it is read under the same
        // lock.
        std::lock_guard lock(m_terminal.ScreenLock());
        size_t count = 0;
        for (size_t at = capture.Text().find(note); at != std::string::npos;
             at = capture.Text().find(note, at + 1)) {
            ++count;
        }
        return count;
    };
    // These requests fill the bound of host scripts.
    for (size_t i = 0; i < CScriptList::kMaxHostScripts; ++i) {
        Receive(request);
    }
    // A further host-flagged start is refused while the bound is full.
    EXPECT_EQ(m_scripts.StartScript("x = 1;", false, true), nullptr);
    EXPECT_EQ(notes(), 0u);  // CaptureDebug is off
    m_terminal.Settings().SetInt(setting::CaptureDebug, 1);
    Receive(request + "text" + request);
    // Both requests beyond the bound are noted; the text between them is not a request.
    EXPECT_EQ(notes(), 2u);
    // Detach the capture before it goes out of scope.
    m_terminal.SetCapture(nullptr);
}

// The login script sends the user id and the password byte for byte, also
// when the session file holds the default login script of earlier versions.
struct LoginCase {
    const char* name;
    std::string script;  // empty: the default of a new session
};

// The settings must be in place before the base SetUp, because Prepare starts the login script.
class LoginScriptTest : public SessionScriptsTest, public ::testing::WithParamInterface<LoginCase> {
protected:
    void SetUp() override {
        CSessionSettings& settings = m_terminal.Settings();
        settings.SetInt(setting::LoginScript, 1);
        settings.SetString(setting::UserID, "x<ESC>y^M");
        // The password holds a backslash escape, doubled angle brackets and the raw bytes 0x9b and
        // 0xff, none of which may be decoded or changed on the way out.
        settings.SetString(setting::Password, "a<<b\\x4\\\x9b\xff");
        // An empty script keeps the new session's own default.
        if (!GetParam().script.empty()) {
            settings.SetString(setting::Script, GetParam().script);
        }
        SessionScriptsTest::SetUp();  // starts the login script
    }
};

TEST_P(LoginScriptTest, SendsUserIdAndPasswordByteForByte) {
    Receive("Welcome\r\nlogin: ");
    // The user id is sent as written, and the script's <CR> adds the carriage return.
    ASSERT_TRUE(SentEventually(m_transport, "x<ESC>y^M\r"));
    Receive("\r\nPassword: ");
    EXPECT_TRUE(SentEventually(m_transport, "x<ESC>y^M\ra<<b\\x4\\\x9b\xff\r"));
    EXPECT_TRUE(Messages().empty());
}

// Same as the third case but with carriage-return line-feed line ends.
const std::string kEarlierDefault =
    "term.Wait(\"name:|NAME:|login:|LOGIN:\");\r\nterm.Send(term.UserID+\"<CR>\");\r\n"
    "term.Wait(\"word:|WORD:\");\r\nterm.Send(term.Password+\"<CR>\");\r\n";

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Scripts, LoginScriptTest,
                         ::testing::Values(LoginCase{"NewSessionDefault", ""},
                                           LoginCase{"EarlierDefault", kEarlierDefault},
                                           LoginCase{"EarlierDefaultWithLineFeeds",
                                                     "term.Wait(\"name:|NAME:|login:|LOGIN:\");\n"
                                                     "term.Send(term.UserID+\"<CR>\");\n"
                                                     "term.Wait(\"word:|WORD:\");\n"
                                                     "term.Send(term.Password+\"<CR>\");\n"}),
                         [](const ::testing::TestParamInfo<LoginCase>& info) { return info.param.name; });

}  // namespace
