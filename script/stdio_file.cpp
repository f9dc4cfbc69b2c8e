/*
 * Provides script files backed by C stdio streams. OpenStdioScriptFile checks the mode and the
 * name, opens the file with fopen and wraps the stream in an object that owns it. That object
 * writes with fwrite and closes the stream at most once.
 */
#include "script/stdio_file.h"

#include <cstdio>

namespace {

class CStdioScriptFile : public IScriptFile {
public:
    explicit CStdioScriptFile(std::FILE* file) : m_file(file) {}
    ~CStdioScriptFile() override { Close(); }
    CStdioScriptFile(const CStdioScriptFile&) = delete;
    CStdioScriptFile& operator=(const CStdioScriptFile&) = delete;

    bool Write(std::string_view bytes) override {
        // A write succeeds only when fwrite took every byte, and after Close it always fails.
        return m_file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
    }

    void Close() override {
        if (m_file != nullptr) {
            // m_file is nulled after closing so that a second Close, including the destructor's,
            // does nothing.
            std::fclose(m_file);
            m_file = nullptr;
        }
    }

private:
    std::FILE* m_file;
};

}  // namespace

bool IsValidFileMode(const std::string& mode) {
    if (mode.empty() || mode.size() > 3 || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        return false;
    }
    bool plus = false;
    bool binary = false;
    for (size_t i = 1; i < mode.size(); ++i) {
        // Each character after the first must be '+' or 'b', each at most once: "r+b" and "wb+"
        // pass, while "r++" and "rx" fail.
        bool& seen = mode[i] == '+' ? plus : binary;
        if ((mode[i] != '+' && mode[i] != 'b') || seen) {
            return false;
        }
        seen = true;
    }
    return true;
}

std::unique_ptr<IScriptFile> OpenStdioScriptFile(const std::string& name, const std::string& mode) {
    // A name with an embedded NUL is refused, because c_str() would cut it short at that
    // character.
    if (!IsValidFileMode(mode) || name.find('\0') != std::string::npos) {
        return nullptr;
    }
    std::FILE* file = std::fopen(name.c_str(), mode.c_str());
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<CStdioScriptFile>(file);
}
