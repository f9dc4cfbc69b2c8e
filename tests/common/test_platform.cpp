/*
 * An in-memory profile keyed by section and key, and a platform that records dialogs, sounds,
 * beeps and posted commands for tests while taking its answers from public fields. Each method
 * takes a mutex, so tests may read and set these from another thread.
 */
#include "tests/common/test_platform.h"

#include <cstdlib>

std::string CMemoryProfile::GetString(const std::string& section, const std::string& key,
                                      const std::string& fallback) const {
    std::lock_guard guard(lock_);
    auto it = values_.find({section, key});
    return it == values_.end() ? fallback : it->second;
}

int CMemoryProfile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    std::lock_guard guard(lock_);
    auto it = values_.find({section, key});
    // Text that is not a number reads as 0 through atoi.
    return it == values_.end() ? fallback : std::atoi(it->second.c_str());
}

bool CMemoryProfile::WriteString(const std::string& section, const std::string& key,
                                 const std::string& value) {
    std::lock_guard guard(lock_);
    // A write replaces any earlier value under the same section and key; writes always report
    // success.
    values_[{section, key}] = value;
    return true;
}

bool CMemoryProfile::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool CMemoryProfile::DeleteKey(const std::string& section, const std::string& key) {
    std::lock_guard guard(lock_);
    values_.erase({section, key});
    return true;
}

bool CMemoryProfile::Has(const std::string& section, const std::string& key) const {
    std::lock_guard guard(lock_);
    return values_.count({section, key}) != 0;
}

int CTestPlatform::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
    {
        std::lock_guard guard(lock);
        messages.push_back({text, caption, style});
    }
    // The lock is released before whileAsking runs, so the hook can take it and change
    // messageBoxAnswer, which is read only afterwards.
    if (whileAsking) {
        whileAsking();
    }
    std::lock_guard guard(lock);
    return messageBoxAnswer;
}

void CTestPlatform::MessageBeep(unsigned type) {
    std::lock_guard guard(lock);
    beeps.push_back(type);
}

void CTestPlatform::PlaySoundFile(const std::string& path) {
    std::lock_guard guard(lock);
    sounds.push_back(path);
}

bool CTestPlatform::GetNumLock() {
    std::lock_guard guard(lock);
    return numLock;
}

void CTestPlatform::SetNumLock(bool on) {
    std::lock_guard guard(lock);
    numLock = on;
}

std::string CTestPlatform::DefaultPrinterEntry() {
    std::lock_guard guard(lock);
    return defaultPrinterEntry;
}

bool CTestPlatform::PrintSetup(PrinterChoice& choice) {
    std::lock_guard guard(lock);
    // The choice passed in is recorded before an accepting setup overwrites it with
    // printSetupResult; a refused setup leaves it unchanged.
    printSetupPrimes.push_back(choice);
    if (printSetupAccepts) {
        choice = printSetupResult;
    }
    return printSetupAccepts;
}

void CTestPlatform::PostCommand(int commandId) {
    std::lock_guard guard(lock);
    postedCommands.push_back(commandId);
}
