// The headless platform: message boxes are written and answered at once with
// their default button.
#include "platform/headless_platform.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each case pairs a style with the button that a user taking the default would press: the second
// or third default flag picks that button, a default flag past the last button (three on a
// two-button box) or the whole default mask falls back to the first, and an unknown box type
// answers as OK.
TEST(HeadlessPlatform, MessageBoxWritesTextAndAnswersTheDefaultButton) {
    struct Case {
        unsigned style;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},  // no third button: the first
        {MB_YESNO | MB_DEFMASK, IDYES},
        {0x0E, IDOK},  // no such type
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        // The configuration path does not exist, so the profile starts empty.
        CHeadlessPlatform platform(out, "/nonexistent/zorvane.conf");
        EXPECT_EQ(platform.MessageBox("two\nlines", "Caption", c.style), c.answer) << std::hex << c.style;
        // Only the text and one newline are written; the caption is not.
        EXPECT_EQ(out.str(), "two\nlines\n");
    }
}

// These calls change nothing that can be read back and write nothing to the output stream.
TEST(HeadlessPlatform, QuietServices) {
    std::ostringstream out;
    CHeadlessPlatform platform(out, "/nonexistent/zorvane.conf");
    platform.SetNumLock(true);
    EXPECT_FALSE(platform.GetNumLock());
    EXPECT_EQ(platform.DefaultPrinterEntry(), "");
    PrinterChoice choice;
    EXPECT_FALSE(platform.PrintSetup(choice));
    // With no configuration file read, the profile gives back the caller's default.
    EXPECT_EQ(platform.Profile().GetString("Window", "Height", "none"), "none");
    platform.MessageBeep(MB_ICONWARNING);
    platform.PlaySoundFile("/nonexistent.wav");
    platform.PostCommand(32771);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
