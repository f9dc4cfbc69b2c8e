// The four most recently used session files, kept in the profile section
// "Recent File List" under "File1" to "File4", most recent first.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

class CRecentFileList {
public:
    static constexpr int kSize = 4;

    explicit CRecentFileList(IProfile& profile);

    const std::vector<std::string>& Files() const { return files_; }
    // Moves `path` to the front (adding it when new) and stores the list.
    void Add(const std::string& path);
    void Remove(int index);

private:
    void Store();

    IProfile& profile_;
    std::vector<std::string> files_;
};
