// A platform for tests: records every request and answers with values the
// test sets beforehand.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

// A profile held in memory.
class CMemoryProfile : public IProfile {
public:
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const override;
    int GetInt(const std::string& section, const std::string& key, int fallback) const override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    bool WriteInt(const std::string& section, const std::string& key, int value) override;
    bool DeleteKey(const std::string& section, const std::string& key) override;

    bool Has(const std::string& section, const std::string& key) const;

private:
    mutable std::mutex lock_;
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

class CTestPlatform : public IPlatform {
public:
    struct ShownMessage {
        std::string text;
        std::string caption;
        unsigned style;
    };

    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    void MessageBeep(unsigned type) override;
    void PlaySoundFile(const std::string& path) override;
    bool GetNumLock() override;
    void SetNumLock(bool on) override;
    bool GetCapsLock() override { return capsLock; }
    IProfile& Profile() override { return profile; }
    std::string DefaultPrinterEntry() override;
    bool PrintSetup(PrinterChoice& choice) override;
    void PostCommand(int commandId) override;
    IPrintService* PrintService() override { return printService; }

    // Recorded requests. Guarded by `lock` when other threads may be calling.
    std::mutex lock;
    std::vector<ShownMessage> messages;
    std::vector<unsigned> beeps;
    std::vector<std::string> sounds;
    std::vector<int> postedCommands;
    std::vector<PrinterChoice> printSetupPrimes;

    // Answers.
    int messageBoxAnswer = IDOK;
    // Runs while a message box is "open", before it answers (a real box runs
    // the event loop meanwhile); called without the lock.
    std::function<void()> whileAsking;
    bool numLock = false;
    bool capsLock = false;
    std::string defaultPrinterEntry;
    bool printSetupAccepts = false;
    PrinterChoice printSetupResult;
    // The printing service the platform offers (null: none).
    IPrintService* printService = nullptr;
    CMemoryProfile profile;
};
