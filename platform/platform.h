// The operating-system services the core asks for and cannot provide alone.
// The GUI implements this with Qt and programs without a window use
// CHeadlessPlatform (headless_platform.h); tests use CTestPlatform
// (tests/common/test_platform.h), which records what was asked and answers as told.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Message box styles and answers keep the classic numeric values, because scripts
// pass them through unchanged.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_TYPEMASK = 0x0F,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The per-user application profile: sections of named integer and text values.
class IProfile {
public:
    virtual ~IProfile() = default;
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& fallback) const = 0;
    virtual int GetInt(const std::string& section, const std::string& key, int fallback) const = 0;
    // Writes report false when the profile could not be stored.
    virtual bool WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
    virtual bool WriteInt(const std::string& section, const std::string& key, int value) = 0;
    virtual bool DeleteKey(const std::string& section, const std::string& key) = 0;
};

// A printer as the session stores it: driver and device names and the opaque
// 148-byte parameter block (empty when none was chosen).
struct PrinterChoice {
    std::string driver;
    std::string device;
    std::vector<uint8_t> parameters;
};

// A modem of the profile's "Modems" section: its name, the device it is on and
// the command string that prepares it for a call.
struct ModemEntry {
    std::string name;
    std::string device;
    std::string init;
};

// Marks the calling thread as a transport's reader thread while the object
// lives (the reader creates one at the top of its thread function). A platform
// that shows windows asks IsReaderThread() so that it never makes the reader
// wait for the window thread. Scopes nest; each restores what it found.
class CReaderThreadScope {
public:
    CReaderThreadScope();
    ~CReaderThreadScope();
    CReaderThreadScope(const CReaderThreadScope&) = delete;
    CReaderThreadScope& operator=(const CReaderThreadScope&) = delete;

private:
    bool previous_;
};
bool IsReaderThread();

class IPrintService;

class IPlatform {
public:
    virtual ~IPlatform() = default;

    // Shows a message box and returns the button chosen (IDOK, IDYES, ...).
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
    // Shows a message box without waiting for it: `closed` runs once the box
    // is gone (on whatever thread closed it). The reader thread may call this.
    // By default the box is shown at once.
    virtual void PostMessageBox(const std::string& text, const std::string& caption, unsigned style,
                                std::function<void()> closed) {
        MessageBox(text, caption, style);
        if (closed) {
            closed();
        }
    }
    // The warning (MB_ICONWARNING) or asterisk (MB_ICONINFORMATION) sound, or a plain beep.
    virtual void MessageBeep(unsigned type) = 0;
    // Plays a sound file; a missing player or file is silently ignored.
    virtual void PlaySoundFile(const std::string& path) = 0;

    virtual bool GetNumLock() = 0;
    virtual void SetNumLock(bool on) = 0;
    // Whether Caps Lock is on; platforms that cannot tell report it off.
    virtual bool GetCapsLock() { return false; }

    virtual IProfile& Profile() = 0;

    // The default printer as "device,driver,port" (each part may be empty),
    // or an empty text when there is none.
    virtual std::string DefaultPrinterEntry() = 0;
    // The print-setup dialog primed with `choice`; on OK it holds the user's choice.
    virtual bool PrintSetup(PrinterChoice& choice) = 0;

    // The printing service; null when the platform cannot print.
    virtual IPrintService* PrintService() { return nullptr; }

    // Posts a menu command to the main window (asynchronously).
    virtual void PostCommand(int commandId) = 0;

    // The configuration dialog of a modem: true when the user accepted, with
    // `modem` holding the new values. Platforms without such a dialog refuse.
    virtual bool ConfigureModem(ModemEntry& modem) {
        (void)modem;
        return false;
    }
};
