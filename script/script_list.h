// The scripts of one session: started by RunScript on any thread, fed by the
// session's reader thread, stopped when the session ends.
//
// A host may start scripts (a device control string) as often as it likes;
// at most kMaxHostScripts of them run at a time in one session. A further
// request is ignored, with a note in the session's debug log, until one of
// them has ended. Scripts that the user starts are not counted.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/script.h"

class CScriptList {
public:
    // Script files larger than this are not loaded.
    static constexpr size_t kMaxScriptFileSize = 16 << 20;

    // Host-started scripts that may run at the same time.
    static constexpr size_t kMaxHostScripts = 8;

    explicit CScriptList(IScriptOwner& owner, ScriptThreadStarter starter = StartScriptThread)
        : m_owner(owner), m_starter(std::move(starter)) {}
    // Stops every script and waits for them.
    ~CScriptList();
    CScriptList(const CScriptList&) = delete;
    CScriptList& operator=(const CScriptList&) = delete;

    // Starts a script from its text, or from a file whose name is source. A
    // file that cannot be read shows "Cannot load script file." and gives
    // false, as do a list that has been stopped and a host-started script
    // beyond kMaxHostScripts.
    bool RunScript(const std::string& source, bool isFile, bool hostInitiated);
    // The same, giving the started script (null when none was started), for
    // callers that follow one script to its end.
    std::shared_ptr<CScript> StartScript(const std::string& source, bool isFile, bool hostInitiated);
    // Starts a script whose text the caller has read, under `name` (for a
    // file, its name, which the error report shows).
    std::shared_ptr<CScript> StartLoaded(std::string name, std::string text, bool hostInitiated);

    // Reader thread: gives displayed characters (and HT, CR, LF) to every
    // script that has not finished, in the order they were started, and
    // drops the finished ones. Waits only as CScript::Feed does, never with
    // the list's lock held.
    void PassToScripts(std::u16string_view text);
    void PassToScripts(char16_t character) { PassToScripts(std::u16string_view(&character, 1)); }

    // Ends every script cooperatively and waits for their threads; later
    // RunScript calls start nothing.
    void StopAll();

    bool Empty() const;
    size_t Count() const;

private:
    // Whether a host-started script may start now (m_mutex held).
    bool RoomForHostScriptLocked() const;
    bool RoomForHostScript() const;
    void NoteIgnoredHostScript();

    IScriptOwner& m_owner;
    ScriptThreadStarter m_starter;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CScript>> m_scripts;
    bool m_stopped = false;
};

// Reads a whole script file; no value when it cannot be read or is larger
// than the limit.
std::optional<std::string> ReadScriptFile(const std::string& name, size_t limit);
