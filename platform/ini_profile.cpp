/*
 * Holds the whole profile in memory as sections of lines. The constructor reads them once through
 * Parse, and Store writes them back in full through Render after each change. The first section is
 * always the nameless one for lines before any header; lookups skip it, so it only carries text
 * through a rewrite. Every public method takes lock_ before touching sections_.
 */
#include "platform/ini_profile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "settings/archive.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Bytes go to tolower as unsigned char, because a negative char value is undefined
               // for it.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Leading blanks, an optional sign and decimal digits, saturating at the int range.
int ParseInt(const std::string& text) {
    size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string::npos) {
        return 0;
    }
    bool negative = text[pos] == '-';
    if (text[pos] == '-' || text[pos] == '+') {
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        // Clamping at INT_MAX + 1 after each digit keeps value from overflowing however many
        // digits follow, and lets a negative text reach INT_MIN exactly. Examples: " 42abc" gives
        // 42, while "-" and "abc" give 0.
        value = std::min(value * 10 + (text[pos] - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    value = negative ? -value : std::min(value, static_cast<long long>(INT_MAX));
    return static_cast<int>(value);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

CIniProfile::CIniProfile(std::string path) : path_(std::move(path)) {
    std::vector<uint8_t> bytes;
    std::string error;
    // Because the nameless section exists before parsing, Parse can always append to
    // sections_.back() and lookups can start at index 1.
    sections_.push_back({});
    if (ReadWholeFile(path_, bytes, error)) {
        Parse(std::string(bytes.begin(), bytes.end()));
    }
}

void CIniProfile::Parse(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // A trailing '\r' is dropped, so CR LF files read the same; Render writes '\n' only.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string trimmed = Trimmed(line);
        // The header is tested on the trimmed line, so "  [Keys]  " starts section "Keys", but
        // blanks inside the brackets stay in the name.
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            sections_.push_back({trimmed.substr(1, trimmed.size() - 2), {}});
            continue;
        }
        size_t equals = line.find('=');
        bool comment = !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
        // An entry needs an '=', a non-empty key and no leading ';' or '#'. The key is trimmed but
        // the value keeps its blanks, so "a = b" stores key "a" and value " b". Every other line
        // is kept as plain text.
        if (equals != std::string::npos && !comment && !Trimmed(line.substr(0, equals)).empty()) {
            sections_.back().lines.push_back(
                {true, Trimmed(line.substr(0, equals)), line.substr(equals + 1)});
        } else {
            sections_.back().lines.push_back({false, "", line});
        }
    }
}

std::string CIniProfile::Render() const {
    std::string text;
    for (const Section& section : sections_) {
        if (&section != &sections_.front()) {
            text += "[" + section.name + "]\n";
        }
        for (const Line& line : section.lines) {
            // Entries are rebuilt from key and value, so blanks that stood around the key are lost
            // on a rewrite.
            text += line.entry ? line.key + "=" + line.text + "\n" : line.text + "\n";
        }
    }
    return text;
}

bool CIniProfile::Store(std::string& error) const {
    std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    std::string text = Render();
    return WriteFileAtomically(path_, std::vector<uint8_t>(text.begin(), text.end()), error);
}

template <class Self>
auto* CIniProfile::FindIn(Self& self, const std::string& section, const std::string& key) {
    // found is Line* or const Line* as Self is const or not, so one body serves both the getters
    // and the writers.
    decltype(&self.sections_[0].lines[0]) found = nullptr;
    // Sections of the same name are searched in file order, and the first matching entry wins.
    for (size_t s = 1; s < self.sections_.size() && found == nullptr; ++s) {
        if (!SameName(self.sections_[s].name, section)) {
            continue;
        }
        for (auto& line : self.sections_[s].lines) {
            if (line.entry && SameName(line.key, key)) {
                found = &line;
                break;
            }
        }
    }
    return found;
}

CIniProfile::Section& CIniProfile::SectionFor(const std::string& name) {
    for (size_t s = 1; s < sections_.size(); ++s) {
        if (SameName(sections_[s].name, name)) {
            return sections_[s];
        }
    }
    sections_.push_back({name, {}});
    return sections_.back();
}

std::string CIniProfile::GetString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const {
    std::lock_guard guard(lock_);
    const Line* line = FindIn(*this, section, key);
    return line != nullptr ? line->text : fallback;
}

int CIniProfile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    std::lock_guard guard(lock_);
    const Line* line = FindIn(*this, section, key);
    return line != nullptr ? ParseInt(line->text) : fallback;
}

bool CIniProfile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // These checks read only the arguments, so they run before the lock. A key with blanks at its
    // ends would come back trimmed from Parse.
    bool storable = !section.empty() && !key.empty() && !HasLineBreak(section) && !HasLineBreak(key) &&
                    !HasLineBreak(value) && section.find(']') == std::string::npos &&
                    key.find('=') == std::string::npos && Trimmed(key) == key && Trimmed(section) == section;
    if (!storable) {
        return false;
    }
    std::lock_guard guard(lock_);
    Line* line = FindIn(*this, section, key);
    if (line != nullptr) {
        // Only the first matching entry changes; any later duplicates keep their old values.
        line->text = value;
    } else {
        SectionFor(section).lines.push_back({true, key, value});
    }
    std::string error;
    // The change stays in memory even when Store fails, so later reads still see it.
    return Store(error);
}

bool CIniProfile::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool CIniProfile::DeleteKey(const std::string& section, const std::string& key) {
    std::lock_guard guard(lock_);
    bool removed = false;
    for (size_t s = 1; s < sections_.size(); ++s) {
        if (SameName(sections_[s].name, section)) {
            auto& lines = sections_[s].lines;
            auto matches = [&](const Line& line) { return line.entry && SameName(line.key, key); };
            // Unlike the lookups, this removes every matching entry of every section with that
            // name.
            removed = std::erase_if(lines, matches) > 0 || removed;
        }
    }
    std::string error;
    // The file is rewritten only when something was removed; otherwise the call succeeds without
    // writing.
    return !removed || Store(error);
}

std::string DefaultProfilePath() {
    std::string config = Environment("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored; if HOME is unset as well, the path starts at
    // /.config.
    if (config.empty() || config.front() != '/') {
        config = Environment("HOME") + "/.config";
    }
    return config + "/Trevalon/Zorvane.conf";
}
