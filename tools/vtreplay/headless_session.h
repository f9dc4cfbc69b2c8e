// A session engine without windows, transport or script engine, for tools that
// feed host bytes and look at the result: replies to the host and scripts the
// host asks to start are recorded, nothing is sent or run, and the operating
// system's services answer quietly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ini_profile.h"
#include "platform/platform.h"
#include "terminal/vt420_terminal.h"

// Platform services for a headless session: no sound, Num Lock off, the
// user's profile (nothing in a replay writes it); message boxes are recorded
// and answered OK.
class CReplayPlatform : public IPlatform {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    void MessageBeep(unsigned) override {}
    void PlaySoundFile(const std::string&) override {}
    bool GetNumLock() override { return false; }
    void SetNumLock(bool) override {}
    IProfile& Profile() override { return profile_; }
    std::string DefaultPrinterEntry() override { return {}; }
    bool PrintSetup(PrinterChoice&) override { return false; }
    void PostCommand(int) override {}

    // The texts of the message boxes shown, in order.
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    CIniProfile profile_{DefaultProfilePath()};
    std::vector<std::string> messages_;
};

// Keeps every byte the engine sends to the host, in order.
class CRecordingTransport : public ITerminalTransport {
public:
    bool Send(const uint8_t* data, size_t length) override;
    void ApplySettings() override {}

    const std::vector<uint8_t>& Replies() const { return replies_; }

private:
    std::vector<uint8_t> replies_;
};

// A script the host asked to start: its text, or the name of its file.
struct ScriptRequest {
    bool isFile = false;
    std::string source;
};

// Records the scripts the host asks to start and runs none. The login script
// (not started by the host) is neither run nor recorded.
class CRecordingScripts : public ITerminalScripts {
public:
    bool HasScripts() const override { return false; }
    void PassToScripts(char16_t) override {}
    void RunScript(const std::string& source, bool isFile, bool hostStarted) override;

    const std::vector<ScriptRequest>& Requests() const { return requests_; }

private:
    std::vector<ScriptRequest> requests_;
};

// Views that take every notification and do nothing with it, so the engine runs
// its full end-of-chunk path as it does with windows open.
class CQuietViews : public ITerminalViews {
public:
    void RowsChanged(int, int) override {}
    void HistoryChanged() override {}
    void CursorChanged() override {}
    void RebuildFonts() override {}
    void RecalcLayout() override {}
    void InvalidateAll() override {}
    void RecreateCaret() override {}
};

class CHeadlessSession {
public:
    CHeadlessSession();

    CVT420Terminal& Engine() { return *engine_; }
    const CVT420Terminal& Engine() const { return *engine_; }
    IPlatform& Platform() { return platform_; }
    const CRecordingTransport& Transport() const { return transport_; }
    const CRecordingScripts& Scripts() const { return scripts_; }

    // Loads a session file (settings and key map). False with `error` set on
    // failure: a one-line reason, the text of the message shown if there was one.
    bool LoadSessionFile(const std::string& path, std::string& error);
    // Sets one integer or text setting by key, through its schema index (so every
    // setting of the schema can be set, HostScript included). Integers are decimal.
    bool SetSetting(const std::string& key, const std::string& value, std::string& error);

    // Feeds `data` through Receive in pieces of at most `chunk` bytes; returns the
    // seconds spent inside Receive.
    double Feed(const uint8_t* data, size_t length, size_t chunk);

private:
    CReplayPlatform platform_;
    CRecordingTransport transport_;
    CRecordingScripts scripts_;
    CQuietViews views_;
    std::unique_ptr<CVT420Terminal> engine_;
};
