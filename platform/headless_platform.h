// Platform services for programs without a window, such as the script runner:
// message boxes are written to standard error and answered at once with their
// default button, sounds and beeps are ignored, Num Lock is reported off, the
// profile is the user's INI profile and there is no printer.
#pragma once

#include <iosfwd>
#include <mutex>
#include <string>

#include "platform/ini_profile.h"
#include "platform/platform.h"

class CHeadlessPlatform : public IPlatform {
public:
    // Messages go to `messages` (standard error by default); the profile is
    // read from `profilePath`.
    explicit CHeadlessPlatform(std::ostream& messages, std::string profilePath = DefaultProfilePath());
    CHeadlessPlatform();

    // Writes the text and returns the default button without waiting.
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    void MessageBeep(unsigned) override {}
    void PlaySoundFile(const std::string&) override {}
    bool GetNumLock() override { return false; }
    void SetNumLock(bool) override {}
    IProfile& Profile() override { return profile_; }
    std::string DefaultPrinterEntry() override { return {}; }
    bool PrintSetup(PrinterChoice&) override { return false; }
    // There is no main window to carry out a command.
    void PostCommand(int) override {}

private:
    std::ostream& messages_;
    std::mutex lock_;  // message boxes come from several threads
    CIniProfile profile_;
};

// The button a message box of `style` chooses when nobody answers: the one that
// MB_DEFBUTTON2/MB_DEFBUTTON3 name, or the first.
int DefaultMessageBoxButton(unsigned style);
