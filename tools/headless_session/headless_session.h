// A session engine without windows, transport or script engine, for tools that
// feed host bytes and look at the result: replies to the host and scripts the
// host asks to start are recorded (or dropped), nothing is sent or run, and the
// headless platform answers for the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "terminal/vt420_terminal.h"

// Whether a headless session keeps what the engine sends out (replies and the
// host's script requests). A tool that will not show them drops them, so a long
// run of requests cannot fill the memory.
enum class HostOutput { Keep, Drop };

// Takes every byte the engine sends to the host; keeps them in order when asked to.
class CReplyRecorder : public ITerminalTransport {
public:
    explicit CReplyRecorder(HostOutput output) : keep_(output == HostOutput::Keep) {}
    bool Send(const uint8_t* data, size_t length) override;
    void ApplySettings() override {}

    const std::vector<uint8_t>& Replies() const { return replies_; }

private:
    bool keep_;
    std::vector<uint8_t> replies_;
};

// A script the host asked to start: its text, or the name of its file.
struct ScriptRequest {
    bool isFile = false;
    std::string source;
};

// Runs no script; keeps the scripts the host asks to start when asked to. The
// login script (not started by the host) is never kept.
class CScriptRequestRecorder : public ITerminalScripts {
public:
    explicit CScriptRequestRecorder(HostOutput output) : keep_(output == HostOutput::Keep) {}
    bool HasScripts() const override { return false; }
    void PassToScripts(std::u16string_view) override {}
    void RunScript(const std::string& source, bool isFile, bool hostStarted) override;

    const std::vector<ScriptRequest>& Requests() const { return requests_; }

private:
    bool keep_;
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
    explicit CHeadlessSession(HostOutput output = HostOutput::Keep);

    CVT420Terminal& Engine() { return *engine_; }
    const CVT420Terminal& Engine() const { return *engine_; }
    IPlatform& Platform() { return platform_; }
    const CReplyRecorder& Transport() const { return transport_; }
    const CScriptRequestRecorder& Scripts() const { return scripts_; }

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
    // The platform's message boxes, kept for the errors they explain.
    std::ostringstream messages_;
    CHeadlessPlatform platform_;
    CReplyRecorder transport_;
    CScriptRequestRecorder scripts_;
    CQuietViews views_;
    std::unique_ptr<CVT420Terminal> engine_;
};
