#include "script/script_list.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kCannotLoad = "Cannot load script file.";

}  // namespace

std::optional<std::string> ReadScriptFile(const std::string& name, size_t limit) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        if (text.size() + static_cast<size_t>(in.gcount()) > limit) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

CScriptList::~CScriptList() {
    StopAll();
}

bool CScriptList::RunScript(const std::string& source, bool isFile, bool hostInitiated) {
    return StartScript(source, isFile, hostInitiated) != nullptr;
}

std::shared_ptr<CScript> CScriptList::StartScript(const std::string& source, bool isFile,
                                                  bool hostInitiated) {
    if (hostInitiated && !RoomForHostScript()) {
        NoteIgnoredHostScript();  // before the file is read for nothing
        return nullptr;
    }
    if (!isFile) {
        return StartLoaded(CScriptRunner::kTextScriptName, source, hostInitiated);
    }
    std::optional<std::string> loaded = ReadScriptFile(source, kMaxScriptFileSize);
    if (!loaded) {
        m_owner.ShowMessage(kCannotLoad);
        return nullptr;
    }
    return StartLoaded(source, std::move(*loaded), hostInitiated);
}

std::shared_ptr<CScript> CScriptList::StartLoaded(std::string name, std::string text, bool hostInitiated) {
    auto script = std::make_shared<CScript>(m_owner, std::move(name), std::move(text), hostInitiated);
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) {
            return nullptr;
        }
        if (hostInitiated && !RoomForHostScriptLocked()) {
            script = nullptr;
        } else {
            m_scripts.push_back(script);
            // Started under the lock: StopAll, which takes the script from the
            // list, must find its thread running, never being created.
            script->Start(m_starter);
        }
    }
    if (!script) {
        NoteIgnoredHostScript();
        return nullptr;
    }
    return script;
}

bool CScriptList::RoomForHostScriptLocked() const {
    const auto running = std::count_if(m_scripts.begin(), m_scripts.end(), [](const auto& script) {
        return script->HostInitiated() && script->GetState() != CScript::State::Finished;
    });
    return static_cast<size_t>(running) < kMaxHostScripts;
}

bool CScriptList::RoomForHostScript() const {
    std::lock_guard lock(m_mutex);
    return RoomForHostScriptLocked();
}

void CScriptList::NoteIgnoredHostScript() {
    m_owner.WriteDebugLog("<HOST SCRIPT IGNORED: " + std::to_string(kMaxHostScripts) + " RUNNING>");
}

// Finished scripts leave the list here. The scripts are fed from a copy of
// the list, with its lock released: a feed may wait a moment for a matching
// script, and meanwhile the window thread must be able to start, count and
// stop scripts. Only the reader feeds, so each script gets its text in order.
void CScriptList::PassToScripts(std::u16string_view text) {
    std::vector<std::shared_ptr<CScript>> scripts;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_scripts, [](const std::shared_ptr<CScript>& script) {
            return script->GetState() == CScript::State::Finished;
        });
        scripts = m_scripts;
    }
    for (const std::shared_ptr<CScript>& script : scripts) {
        script->Feed(text);
    }
}

void CScriptList::StopAll() {
    std::vector<std::shared_ptr<CScript>> scripts;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        scripts.swap(m_scripts);
    }
    for (const std::shared_ptr<CScript>& script : scripts) {
        script->RequestStop();
    }
    for (const std::shared_ptr<CScript>& script : scripts) {
        script->Join();
    }
}

bool CScriptList::Empty() const {
    std::lock_guard lock(m_mutex);
    return m_scripts.empty();
}

size_t CScriptList::Count() const {
    std::lock_guard lock(m_mutex);
    return m_scripts.size();
}
