// The scripts of one live session: the services that scripts ask of the
// session (its settings, its transport, its menus, message boxes and sounds),
// and the engine's side of the script list (characters the host displays,
// host-started scripts, the login script).
//
// Threads: scripts call the IScriptOwner members on their own threads (Wait
// callbacks too); the engine calls the ITerminalScripts members on the reader
// thread, which never waits for a script, and the session's window thread
// starts and stops scripts. Settings are read and written with the engine's screen lock
// held, so they never change under the reader; the change is then applied
// with the lock released.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "keyboard/key_map.h"
#include "keyboard/menu_path.h"
#include "platform/platform.h"
#include "script/script_list.h"
#include "terminal/terminal_interfaces.h"
#include "terminal/vt420_terminal.h"

class CSessionScripts final : public IScriptOwner, public ITerminalScripts {
public:
    // Applies settings that a script changed to the live session. The default
    // is the engine's own part (CVT420Terminal::ApplyChanges); a session with
    // windows routes the change to its window thread.
    using ChangeHandler = std::function<void(CTermChanges& changes)>;

    // The caption of the message boxes that scripts show.
    static constexpr const char* kCaption = "Zorvane";

    CSessionScripts(CVT420Terminal& terminal, IPlatform& platform);
    // Stops every script cooperatively and waits for them.
    ~CSessionScripts() override;
    CSessionScripts(const CSessionScripts&) = delete;
    CSessionScripts& operator=(const CSessionScripts&) = delete;

    // Where script text is sent (the session's link to its transport, which
    // echoes locally when LocalEcho is on); null sends nothing.
    void SetTransport(ITerminalTransport* transport);
    // The menu bar in which term.DoMenu looks up paths (empty: none found).
    void SetMenuBar(std::vector<CMenuItem> menuBar);
    void SetChangeHandler(ChangeHandler handler);

    // Starts a script and gives it, for callers that follow it to its end.
    std::shared_ptr<CScript> StartScript(const std::string& source, bool isFile, bool hostInitiated);
    // The same for a script whose text the caller has read (CScriptList::StartLoaded).
    std::shared_ptr<CScript> StartLoaded(std::string name, std::string text, bool hostInitiated);
    // Ends every script cooperatively and waits for them; later starts do nothing.
    void StopAll();

    // Carries out a key-map action that produces no bytes: a menu command
    // (posted to the main window when the path names one), a script text or a
    // script file (started as the user's). Returns false, doing nothing, for VT
    // keys and sequences, which the keyboard translation turns into bytes.
    bool CarryOutKeyAction(const KeyMapAction& action);

    // ITerminalScripts (the engine).
    bool HasScripts() const override;
    void PassToScripts(std::u16string_view text) override;
    // Script text that the user starts (the login script among them) runs
    // through LoginScriptToRun, so that the earlier default login script
    // stored in session files logs in correctly.
    void RunScript(const std::string& source, bool isFile, bool hostStarted) override;

    // IScriptOwner (the scripts).
    std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) override;
    ScriptSettingResult SetSetting(const std::string& key, std::optional<int> index,
                                   const ScriptValue& value) override;
    void Send(const std::string& text) override;
    bool DoMenu(const std::string& path) override;
    void PlaySound(const std::string& file) override;
    void MessageBox(const std::string& text) override;
    std::unique_ptr<IScriptFile> OpenFile(const std::string& name, const std::string& mode) override;
    void ShowScriptError(const std::string& report) override;
    void ShowMessage(const std::string& text) override;
    // Into the capture file while capture and CaptureDebug are on.
    void WriteDebugLog(const std::string& text) override;

private:
    ScriptSettingResult StoreSetting(const std::string& key, std::optional<int> index,
                                     const ScriptValue& value, CTermChanges& changes);

    CVT420Terminal& m_terminal;
    IPlatform& m_platform;
    mutable std::mutex m_linksMutex;  // transport, menu bar and change handler
    ITerminalTransport* m_transport = nullptr;
    std::vector<CMenuItem> m_menuBar;
    ChangeHandler m_changeHandler;
    // Last: the scripts go first, before anything they use.
    CScriptList m_scripts;
};
