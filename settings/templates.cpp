/*
 * Locates, loads, saves and lists template session files in two folders, the user's and the
 * installed one. FindTemplateFile rejects names that are not plain file names. It then tries the
 * user's folder before the installed one, and in each folder the lowercase extension before the
 * uppercase one. LoadTemplate and SaveTemplate pass the resulting path to the session-file reader
 * and writer. ListTemplates instead scans both folders for .zvq files in any case and merges their
 * names. Filesystem queries use the error_code overloads, so a missing or unreadable folder counts
 * as holding no file.
 */
#include "settings/templates.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The lowercase entry is both the form HasTemplateExtension compares against and the extension
// SaveTemplate writes; kExtensionLength must match both spellings.
constexpr const char* kExtensions[] = {".zvq", ".ZVQ"};
constexpr size_t kExtensionLength = 4;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// With the error_code overload an error yields false instead of throwing.
bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Casting to unsigned char keeps tolower defined for bytes above 127.
std::string Lowered(std::string text) {
    for (char& ch : text) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return text;
}

// True for "x.zvq", "x.ZVQ", "x.Zvq" ...: the template name is what precedes it.
bool HasTemplateExtension(const std::string& fileName) {
    // The size must exceed four, so a file named ".zvq" alone, with an empty template name, is not
    // listed.
    return fileName.size() > kExtensionLength &&
           Lowered(fileName.substr(fileName.size() - kExtensionLength)) == kExtensions[0];
}

// A name present in both folders is inserted once by the set; an iteration error ends the scan but
// keeps the names gathered so far.
void CollectNames(const std::string& folder, std::set<std::string>& names) {
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string fileName = it->path().filename().string();
        if (HasTemplateExtension(fileName) && IsFile(it->path())) {
            names.insert(fileName.substr(0, fileName.size() - kExtensionLength));
        }
    }
}

// "Default" and "default" lower to the same text, so the byte comparison decides and "Default"
// sorts first; distinct names never compare equal.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    std::string lowA = Lowered(a);
    std::string lowB = Lowered(b);
    return lowA != lowB ? lowA < lowB : a < b;
}

}  // namespace

CTemplateFolders DefaultTemplateFolders(const std::string& executableDir) {
    CTemplateFolders folders;
    std::string dataHome = Environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an empty one; without HOME the user folder stays
    // empty, which searches skip and SaveTemplate refuses.
    if (dataHome.empty() || dataHome.front() != '/') {
        std::string home = Environment("HOME");
        dataHome = home.empty() ? "" : home + "/.local/share";
    }
    if (!dataHome.empty()) {
        folders.user = dataHome + "/zorvane/templates";
    }
    // For "/usr/bin/" the normalized path has no filename, so parent_path gives "/usr/bin", and
    // its parent yields "/usr/share/zorvane/templates".
    fs::path program = fs::path(executableDir).lexically_normal();
    if (!program.has_filename()) {
        program = program.parent_path();  // drop a trailing '/'
    }
    fs::path shared = program.parent_path() / "share" / "zorvane" / "templates";
    // The share folder is chosen only if it exists now; otherwise the templates folder beside the
    // program is used whether it exists or not.
    folders.installed = IsFolder(shared) ? shared.string() : (program / "templates").string();
    return folders;
}

std::string ProgramFolder() {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : program.parent_path().string();
}

bool IsValidTemplateName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string FindTemplateFile(const CTemplateFolders& folders, const std::string& name) {
    if (!IsValidTemplateName(name)) {
        return "";
    }
    // The user's folder comes first, so a user template shadows an installed one of the same name.
    for (const std::string* folder : {&folders.user, &folders.installed}) {
        if (folder->empty()) {
            continue;
        }
        // Only these two exact spellings are probed, while ListTemplates matches any case, so
        // "x.Zvq" is listed but not found here.
        for (const char* ext : kExtensions) {
            fs::path candidate = fs::path(*folder) / (name + ext);
            if (IsFile(candidate)) {
                return candidate.string();
            }
        }
    }
    return "";
}

bool LoadTemplate(CSessionSettings& settings, KeyMap& keys, const std::string& name, IPlatform& platform,
                  const CTemplateFolders& folders) {
    // The reader's error text is discarded; callers see only the boolean.
    std::string path = FindTemplateFile(folders, name);
    std::string error;
    return !path.empty() && LoadSessionFile(path, settings, keys, platform, error);
}

bool SaveTemplate(CSessionSettings& settings, const KeyMap& keys, const std::string& name,
                  const WindowStateHook& stampWindowState, const CTemplateFolders& folders) {
    if (!IsValidTemplateName(name) || folders.user.empty()) {
        return false;
    }
    std::error_code ec;
    // The error code is ignored; the IsFolder check below judges success and also covers a folder
    // that already existed.
    fs::create_directories(folders.user, ec);
    if (!IsFolder(folders.user)) {
        return false;
    }
    std::string error;
    // The lowercase extension is always written, so an existing name.ZVQ stays and is shadowed by
    // the new file.
    std::string path = (fs::path(folders.user) / (name + kExtensions[0])).string();
    return SaveSessionFile(path, settings, keys, stampWindowState, error);
}

std::vector<std::string> ListTemplates(const CTemplateFolders& folders) {
    std::set<std::string> names;
    CollectNames(folders.user, names);
    CollectNames(folders.installed, names);
    // The set gives byte order, which the sort replaces with case-ignoring order.
    std::vector<std::string> list(names.begin(), names.end());
    std::sort(list.begin(), list.end(), LessIgnoringCase);
    return list;
}
