/*
 * Keeps up to four recent paths in memory, loaded from the profile keys File1 to File4. Every
 * change is followed by Store, which rewrites all four keys from the list.
 */
#include "shell/recent_files.h"

#include <algorithm>

namespace {
constexpr const char* kSection = "Recent File List";
std::string KeyOf(int i) {
    // Index 0 maps to "File1".
    return "File" + std::to_string(i + 1);
}
}  // namespace

CRecentFileList::CRecentFileList(IProfile& profile) : profile_(profile) {
    for (int i = 0; i < kSize; ++i) {
        std::string path = profile_.GetString(kSection, KeyOf(i), "");
        // Empty keys are skipped, so gaps close: paths in File1 and File3 load as two entries, and
        // the next Store moves them to File1 and File2.
        if (!path.empty()) {
            files_.push_back(std::move(path));
        }
    }
}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // Any earlier copy is removed first, so a path appears at most once.
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
    files_.insert(files_.begin(), path);
    if (files_.size() > kSize) {
        files_.resize(kSize);
    }
    Store();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < static_cast<int>(files_.size())) {
        files_.erase(files_.begin() + index);
        Store();
    }
}

void CRecentFileList::Store() {
    for (int i = 0; i < kSize; ++i) {
        if (i < static_cast<int>(files_.size())) {
            profile_.WriteString(kSection, KeyOf(i), files_[i]);
        } else {
            // Keys past the list's end are deleted, so a shrunk list leaves no stale entries.
            profile_.DeleteKey(kSection, KeyOf(i));
        }
    }
}
