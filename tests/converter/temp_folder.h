// A private scratch folder for a test, removed with everything in it at the end.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class CTempFolder {
public:
    // mkdtemp replaces the XXXXXX in place, so it needs a writable NUL-terminated copy of the
    // pattern; on failure path_ stays empty and Ok() returns false.
    CTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvqfile-test-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) {
            path_ = name.data();
        }
    }
    // The error_code overload keeps removal failures from throwing out of the destructor; nothing
    // is removed when creation failed.
    ~CTempFolder() {
        std::error_code ec;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ec);
        }
    }
    // Not copyable, so no two objects remove the same folder.
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    bool Ok() const { return !path_.empty(); }
    // A name that contains a slash gives a nested path, which tests use to name a folder that does
    // not exist.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // The names of the entries in the folder.
    std::vector<std::string> List() const {
        std::vector<std::string> names;
        // Entries come in unspecified order and do not include "." or "..", so tests compare only
        // the count.
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
