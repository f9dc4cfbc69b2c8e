/*
 * Answers message boxes without a user. MessageBox writes the text under a lock and returns the
 * button that DefaultMessageBoxButton picks from the style's type bits and default-button bits.
 */
#include "platform/headless_platform.h"

#include <array>
#include <iostream>

namespace {

// The buttons of each MB_TYPEMASK value, left to right (0 ends a row).
constexpr std::array<std::array<int, 3>, 6> kButtons{{
    {IDOK, 0, 0},                  // MB_OK
    {IDOK, IDCANCEL, 0},           // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
    {IDYES, IDNO, 0},              // MB_YESNO
    {IDRETRY, IDCANCEL, 0},        // MB_RETRYCANCEL
}};

}  // namespace

int DefaultMessageBoxButton(unsigned style) {
    const unsigned type = style & MB_TYPEMASK;
    if (type >= kButtons.size()) {
        return IDOK;
    }
    const std::array<int, 3>& row = kButtons[type];
    // MB_DEFBUTTON2 gives 1 and MB_DEFBUTTON3 gives 2. MB_YESNO | MB_DEFBUTTON2 returns IDNO,
    // while MB_OK | MB_DEFBUTTON3 names an empty slot and falls back to IDOK.
    const unsigned wanted = (style & MB_DEFMASK) >> 8;
    return wanted < row.size() && row[wanted] != 0 ? row[wanted] : row[0];
}

CHeadlessPlatform::CHeadlessPlatform(std::ostream& messages, std::string profilePath)
    : messages_(messages), profile_(std::move(profilePath)) {}

CHeadlessPlatform::CHeadlessPlatform() : CHeadlessPlatform(std::cerr) {}

int CHeadlessPlatform::MessageBox(const std::string& text, const std::string&, unsigned style) {
    {
        // Only the write is locked, so lines from several threads do not interleave.
        std::lock_guard guard(lock_);
        messages_ << text << '\n';
        messages_.flush();
    }
    return DefaultMessageBoxButton(style);
}
