// Binds a transport to its session's terminal engine: received bytes go to the
// engine, the transport reads (and for LocalEcho writes) the engine's settings
// store, and the engine's replies and settings changes reach the transport.
#pragma once

#include <mutex>
#include <string>

#include "terminal/terminal_interfaces.h"
#include "terminal/vt420_terminal.h"
#include "transport/transport.h"

class CEngineLink final : public ITransportSink, public ITransportSettings, public ITerminalTransport {
public:
    // Links both sides; call before the transport starts and keep the link
    // alive until the transport has been disconnected and destroyed.
    CEngineLink(CVT420Terminal& terminal, CTransport& transport);
    ~CEngineLink() override;
    CEngineLink(const CEngineLink&) = delete;
    CEngineLink& operator=(const CEngineLink&) = delete;

    // The caption of the transport's messages (window thread).
    void SetTitle(const std::string& title);
    // The capture file for the Telnet negotiation log, or null (window thread).
    void SetCaptureFile(ICaptureFile* file);

    // ITransportSink (reader thread).
    void Receive(const uint8_t* data, size_t length) override;
    void WriteCaptureDebug(const std::string& text) override;
    std::string Title() const override;

    // ITransportSettings over the engine's settings store.
    int GetInt(TransportSetting which) const override;
    std::string GetString(TransportSetting which) const override;
    void SetInt(TransportSetting which, int value) override;

    // ITerminalTransport (engine replies; settings changes).
    bool Send(const uint8_t* data, size_t length) override;
    void ApplySettings() override;

private:
    CVT420Terminal& terminal_;
    CTransport& transport_;
    mutable std::mutex lock_;  // title and capture file
    std::string title_;
    ICaptureFile* capture_ = nullptr;
};
