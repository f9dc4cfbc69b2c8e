// The per-user application profile as an INI file: "[Section]" lines followed by
// "key=value" lines. Section and key names keep the spelling they were written
// with and are found regardless of ASCII case; values are kept verbatim. Other
// lines (comments, blank lines) survive a rewrite. Every write replaces the file
// atomically, so a failed write never leaves a damaged profile.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

class CIniProfile : public IProfile {
public:
    // Reads `path` if it exists; a missing or unreadable file is an empty profile.
    explicit CIniProfile(std::string path);

    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const override;
    // The integer at the start of the value (blanks, sign, digits; none is 0).
    int GetInt(const std::string& section, const std::string& key, int fallback) const override;
    // False when the file cannot be written, or when a name or value holds a line
    // break (or a section name ']', a key '=') that the file could not keep.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    bool WriteInt(const std::string& section, const std::string& key, int value) override;
    // Deleting a missing key succeeds.
    bool DeleteKey(const std::string& section, const std::string& key) override;

    const std::string& Path() const { return path_; }

private:
    struct Line {
        bool entry = false;
        std::string key;   // entry lines
        std::string text;  // the value of an entry, the whole text of any other line
    };
    struct Section {
        std::string name;  // empty for lines before the first section
        std::vector<Line> lines;
    };

    void Parse(const std::string& text);
    std::string Render() const;
    bool Store(std::string& error) const;
    // The entry line of (section, key), or nullptr; const or not as `self` is.
    template <class Self>
    static auto* FindIn(Self& self, const std::string& section, const std::string& key);
    Section& SectionFor(const std::string& name);

    std::string path_;
    mutable std::mutex lock_;
    std::vector<Section> sections_;
};

// $XDG_CONFIG_HOME/Trevalon/Zorvane.conf; an unset, empty or relative
// XDG_CONFIG_HOME means ~/.config.
std::string DefaultProfilePath();
