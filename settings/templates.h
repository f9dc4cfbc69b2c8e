// Templates: session files that new sessions start from, found by name. They are
// looked up first in the user's own folder, then among the templates installed
// with the program; new templates are written to the user's folder.
#pragma once

#include <string>
#include <vector>

#include "keyboard/key_map.h"
#include "platform/platform.h"
#include "settings/session_file.h"
#include "settings/session_settings.h"

// The template every new session starts from.
inline constexpr char kDefaultTemplateName[] = "default";

struct CTemplateFolders {
    std::string user;       // per-user templates; created when one is saved
    std::string installed;  // templates shipped with the program
};

// The user's folder is $XDG_DATA_HOME/zorvane/templates (an unset, empty or
// relative XDG_DATA_HOME means ~/.local/share). The installed folder is
// <dir>/../share/zorvane/templates for an installed program in <dir>/bin, else
// <dir>/templates, where <dir> holds the program.
CTemplateFolders DefaultTemplateFolders(const std::string& executableDir);

// The folder that holds the running program (from /proc/self/exe); empty when unknown.
std::string ProgramFolder();

// The file of template `name`: the first existing of name.zvq and name.ZVQ in the
// user's folder, then in the installed folder. Empty when there is none or the
// name is not a plain file name.
std::string FindTemplateFile(const CTemplateFolders& folders, const std::string& name);

// Loads template `name`. Any failure gives false; the store and key map may then
// hold part of the file's values.
bool LoadTemplate(CSessionSettings& settings, KeyMap& keys, const std::string& name, IPlatform& platform,
                  const CTemplateFolders& folders);

// Writes template `name` (name.zvq in the user's folder, which is created when
// missing). Any failure gives false and leaves an existing template intact.
bool SaveTemplate(CSessionSettings& settings, const KeyMap& keys, const std::string& name,
                  const WindowStateHook& stampWindowState, const CTemplateFolders& folders);

// The names of all templates of both folders, each once, sorted by name
// (ignoring case, then by bytes). File names match ".zvq" in any case.
std::vector<std::string> ListTemplates(const CTemplateFolders& folders);

// A template name must be a plain file name: not empty, no '/', no NUL, not "." or "..".
bool IsValidTemplateName(const std::string& name);
