/*
 * Connects one session's script list to the live terminal and platform. Scripts call in for
 * settings, sending text, menus, sounds, message boxes, files and the debug log, and the engine
 * calls in to hand over displayed text and start scripts. Settings are read and stored under the
 * terminal's screen lock, and a stored change is then passed to the change handler after that lock
 * is released. The transport, menu bar and change handler are replaced and read under
 * m_linksMutex, so the window thread may swap them while script threads use them.
 */
#include "script/session_scripts.h"

#include <utility>

#include "keyboard/key_sequence.h"
#include "script/error.h"
#include "script/login_script.h"
#include "script/setting_rules.h"
#include "script/stdio_file.h"
#include "settings/session_schema.h"

namespace {

// The kind a setting (or one element of it) takes a value in.
enum class TargetKind { None, Number, Text };

// Only integer and string settings take a whole value, and only blob and array settings take an
// indexed element; every other pairing gives None, which StoreSetting reports as NotFound. A blob
// element is a number, and an array element is text when its element kind is SE_TEXT and a number
// otherwise.
TargetKind KindOf(const SettingDescriptor& row, bool element) {
    switch (row.Kind()) {
        case SK_INT:
            return element ? TargetKind::None : TargetKind::Number;
        case SK_STRING:
            return element ? TargetKind::None : TargetKind::Text;
        case SK_BLOB:
            return element ? TargetKind::Number : TargetKind::None;
        case SK_ARRAY:
            if (!element) {
                return TargetKind::None;
            }
            return row.ElementKind() == SE_TEXT ? TargetKind::Text : TargetKind::Number;
    }
    return TargetKind::None;
}

ScriptValue ToScriptValue(const CSettingValue& value) {
    // Integer setting values become script numbers; any other value is handed to the script as its
    // text.
    return value.IsInt() ? ScriptValue::Number(value.AsInt()) : ScriptValue::String(value.AsText());
}

}  // namespace

CSessionScripts::CSessionScripts(CVT420Terminal& terminal, IPlatform& platform)
    : m_terminal(terminal),
      m_platform(platform),
      m_changeHandler([&terminal](CTermChanges& changes) { terminal.ApplyChanges(changes); }),
      m_scripts(*this) {}

CSessionScripts::~CSessionScripts() {
    // Scripts are stopped before any member is destroyed, because running scripts call back into
    // the transport, menu bar, handler and terminal.
    m_scripts.StopAll();
}

void CSessionScripts::SetTransport(ITerminalTransport* transport) {
    std::lock_guard lock(m_linksMutex);
    m_transport = transport;
}

void CSessionScripts::SetMenuBar(std::vector<CMenuItem> menuBar) {
    std::lock_guard lock(m_linksMutex);
    m_menuBar = std::move(menuBar);
}

void CSessionScripts::SetChangeHandler(ChangeHandler handler) {
    std::lock_guard lock(m_linksMutex);
    m_changeHandler = std::move(handler);
}

std::shared_ptr<CScript> CSessionScripts::StartScript(const std::string& source, bool isFile,
                                                      bool hostInitiated) {
    return m_scripts.StartScript(source, isFile, hostInitiated);
}

std::shared_ptr<CScript> CSessionScripts::StartLoaded(std::string name, std::string text,
                                                      bool hostInitiated) {
    return m_scripts.StartLoaded(std::move(name), std::move(text), hostInitiated);
}

void CSessionScripts::StopAll() {
    m_scripts.StopAll();
}

// ------------------------------------------------------------ the engine

bool CSessionScripts::HasScripts() const {
    return !m_scripts.Empty();
}

void CSessionScripts::PassToScripts(std::u16string_view text) {
    m_scripts.PassToScripts(text);
}

void CSessionScripts::RunScript(const std::string& source, bool isFile, bool hostStarted) {
    // Only text the user starts goes through LoginScriptToRun, while file names and host-started
    // text run as given. For example, a kRunScript key action arrives with isFile and hostStarted
    // both false and is rewritten, but a kRunScriptFile action passes isFile true and is not.
    const bool userText = !isFile && !hostStarted;
    m_scripts.RunScript(userText ? LoginScriptToRun(source) : source, isFile, hostStarted);
}

// ------------------------------------------------------------ settings

std::optional<ScriptValue> CSessionScripts::GetSetting(const std::string& key, std::optional<int> index) {
    // The settings are read under the screen lock so the reader thread cannot change them
    // mid-read; an index selects one element instead of the whole setting.
    std::lock_guard lock(m_terminal.ScreenLock());
    const CSessionSettings& settings = m_terminal.Settings();
    const std::optional<CSettingValue> value =
        index ? settings.GetElementByKey(key, *index) : settings.GetByKey(key);
    if (!value) {
        return std::nullopt;
    }
    return ToScriptValue(*value);
}

ScriptSettingResult CSessionScripts::SetSetting(const std::string& key, std::optional<int> index,
                                                const ScriptValue& value) {
    CTermChanges changes;
    const ScriptSettingResult result = StoreSetting(key, index, value, changes);
    // Only a value that was stored and actually recorded changes reaches the handler; NotFound and
    // InvalidValue results leave the session untouched.
    if (result == ScriptSettingResult::Stored && changes.Any()) {
        ChangeHandler handler;
        {
            std::lock_guard lock(m_linksMutex);
            // The handler is copied under m_linksMutex and called after that lock is released, so
            // a slow handler does not block SetChangeHandler or Send. The screen lock was already
            // released when StoreSetting returned.
            handler = m_changeHandler;
        }
        if (handler) {
            handler(changes);
        }
    }
    return result;
}

// Converts the value to the setting's type, checks integer values as the
// settings pages do, and stores it, recording what must be refreshed.
ScriptSettingResult CSessionScripts::StoreSetting(const std::string& key, std::optional<int> index,
                                                  const ScriptValue& value, CTermChanges& changes) {
    std::lock_guard lock(m_terminal.ScreenLock());
    CSessionSettings& settings = m_terminal.Settings();
    // A negative row means no setting has this key.
    const int row = settings.FindIndexByKey(key);
    if (row < 0) {
        return ScriptSettingResult::NotFound;
    }
    const TargetKind kind = KindOf(settings.Row(row), index.has_value());
    if (kind == TargetKind::None) {
        return ScriptSettingResult::NotFound;
    }
    // The script value is converted to the target's kind whatever its own type: a number target
    // takes ToNumber, and a text target takes ToString.
    CSettingValue converted =
        kind == TargetKind::Number ? CSettingValue(value.ToNumber()) : CSettingValue(value.ToString());
    // Only whole integer settings go through the script setting rules; elements and text values
    // are stored without that check.
    if (kind == TargetKind::Number && !index && !CheckScriptSettingValue(key, converted.AsInt()).accepted) {
        return ScriptSettingResult::InvalidValue;
    }
    const bool stored = index ? settings.SetElementByKey(key, *index, converted, &changes)
                              : settings.SetByKey(key, converted, &changes);
    // A store that the settings refuse is reported as NotFound, the same as an unknown key.
    return stored ? ScriptSettingResult::Stored : ScriptSettingResult::NotFound;
}

// ------------------------------------------------------------ term methods

// The bytes go to the transport, which never waits: with LocalEcho (or on a
// Local session) they are queued for the reader, which may itself be waiting
// for this script, so nothing here may block on the reader.
void CSessionScripts::Send(const std::string& text) {
    std::string bytes = text;
    // DecodeSequence rewrites bytes in place; when it fails, whatever it left is discarded and the
    // text is sent exactly as the script gave it.
    if (!DecodeSequence(bytes)) {
        bytes = text;
    }
    std::lock_guard lock(m_linksMutex);
    // An empty result sends nothing. The send runs under m_linksMutex so that SetTransport cannot
    // replace the transport partway through.
    if (m_transport != nullptr && !bytes.empty()) {
        m_transport->Send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

bool CSessionScripts::CarryOutKeyAction(const KeyMapAction& action) {
    switch (action.action) {
        case KeyMap::kMenuCommand:
            DoMenu(action.value);  // a path that names nothing does nothing
            return true;
        case KeyMap::kRunScript:
            RunScript(action.value, false, false);
            return true;
        case KeyMap::kRunScriptFile:
            RunScript(action.value, true, false);
            return true;
        default:
            return false;
    }
}

bool CSessionScripts::DoMenu(const std::string& path) {
    int command = 0;
    {
        std::lock_guard lock(m_linksMutex);
        // The menu bar is searched under m_linksMutex because SetMenuBar may replace it from
        // another thread; a command of 0 means the path named no item.
        command = FindMenuCommand(m_menuBar, path);
    }
    if (command == 0) {
        return false;
    }
    // The found command is handed to the platform with PostCommand, so a true result only means
    // that the path named a command.
    m_platform.PostCommand(command);
    return true;
}

// ------------------------------------------------------------ sys methods

void CSessionScripts::PlaySound(const std::string& file) {
    m_platform.PlaySoundFile(file);
}

void CSessionScripts::MessageBox(const std::string& text) {
    // Plain script message boxes have only an OK button; the error and warning boxes below differ
    // from this one only in their icon.
    m_platform.MessageBox(text, kCaption, MB_OK);
}

std::unique_ptr<IScriptFile> CSessionScripts::OpenFile(const std::string& name, const std::string& mode) {
    // Files come straight from OpenStdioScriptFile, which returns null for a bad mode or a file
    // that cannot be opened.
    return OpenStdioScriptFile(name, mode);
}

void CSessionScripts::ShowScriptError(const std::string& report) {
    m_platform.MessageBox(report, kCaption, MB_OK | MB_ICONERROR);
}

void CSessionScripts::ShowMessage(const std::string& text) {
    m_platform.MessageBox(text, kCaption, MB_OK | MB_ICONWARNING);
}

// The engine writes its debug log with the screen lock held; so does this.
void CSessionScripts::WriteDebugLog(const std::string& text) {
    std::lock_guard lock(m_terminal.ScreenLock());
    ICaptureFile* capture = m_terminal.Capture();
    // Nothing is written unless a capture file is open and the CaptureDebug setting is nonzero;
    // both are read under the screen lock.
    if (capture != nullptr && m_terminal.Settings().GetInt(setting::CaptureDebug) != 0) {
        capture->Write(text.data(), text.size());
    }
}
