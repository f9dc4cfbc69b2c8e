// One terminal session without its windows: the engine (with the session's
// settings and key map), the session's scripts, the transport with the link
// that joins it to the engine, and the capture file. The terminal window's
// document and zvrun each hold one, so that both run the same wiring.
//
// Threads: the owner's thread (the window thread, or zvrun's main thread)
// calls every member. The transport's reader thread feeds the engine and
// reports connection changes through ISessionEvents, which must not wait for
// the owner's thread.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "script/session_scripts.h"
#include "session/capture_file.h"
#include "session/session_printer.h"
#include "terminal/vt420_terminal.h"
#include "transport/engine_link.h"
#include "transport/transport.h"

class CTapiDialer;

// What the session's owner hears about the connection (reader or owner thread).
class ISessionEvents {
public:
    virtual ~ISessionEvents() = default;
    virtual void ConnectionStateChanged(TransportState state) = 0;
    // The reader has ended: the connection is closed for good.
    virtual void ConnectionClosed() = 0;
};

class CSession final : private ITransportViews {
public:
    // `dialer` is the process's modem dialer (null: no modem sessions); it
    // must outlive the session.
    CSession(IPlatform& platform, CTapiDialer* dialer);
    // Ends the scripts and the connection, then destroys the transport before
    // the link it used and both before the engine.
    ~CSession() override;
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    CVT420Terminal& Terminal() { return *terminal_; }
    const CVT420Terminal& Terminal() const { return *terminal_; }
    CSessionSettings& Settings() { return terminal_->Settings(); }
    const CSessionSettings& Settings() const { return terminal_->Settings(); }
    KeyMap& Keys() { return terminal_->Keys(); }
    CSessionScripts& Scripts() { return *scripts_; }
    // Null until CreateTransport succeeded.
    CTransport* Transport() { return transport_.get(); }
    const CTransport* Transport() const { return transport_.get(); }
    IPlatform& Platform() { return platform_; }
    CSessionPrinter& Printer() { return *printer_; }

    void SetEvents(ISessionEvents* events) { events_ = events; }

    // Creates the transport that the HostType setting names (0 Telnet,
    // 1 Serial, 2 Local, 3 Modem, 4 SSH) or, with a New Connection choice, the
    // one the choice names (4 is Telnet through a proxy, 5 SSH). False when there is
    // none; a session has one transport for its whole life.
    bool CreateTransport();
    bool CreateTransportForChoice(int choice);
    // Takes a transport that the caller made (tests use recording ones);
    // false when the session already has one or `transport` is null.
    bool AdoptTransport(std::unique_ptr<CTransport> transport);

    // The caption of the transport's and the scripts' messages.
    void SetTitle(const std::string& title);
    // The transport's description of where it connects ("host", "COM1", ...).
    std::string Describe() const;
    // Prepares the engine from the settings; starts the login script when the
    // session has one.
    void Prepare();
    // Starts the connection (the reader thread); false when it cannot start.
    bool Start();
    TransportState State() const;
    // Ends the connection and waits (through `wait`) until it is closed; an
    // open transparent-print job ends with it.
    void Disconnect(const CTransport::DispatchWait& wait = {});
    // Ends every script, then the connection; later scripts do not start.
    void Shutdown(const CTransport::DispatchWait& wait = {});

    // Capture: received text goes to `path` (created or truncated) until
    // StopCapture. False, with capture unchanged, when the file cannot be
    // created.
    bool StartCapture(const std::string& path);
    void StopCapture();
    bool IsCapturing() const { return capture_.IsOpen(); }

private:
    // ITransportViews (reader or owner thread).
    void ConnectionStateChanged(TransportState state) override;
    void ConnectionClosed() override;

    IPlatform& platform_;
    CTapiDialer* dialer_;
    ISessionEvents* events_ = nullptr;
    // Declared before the engine: it outlives every write the engine makes.
    CCaptureFile capture_;
    std::unique_ptr<CVT420Terminal> terminal_;
    // After the engine: it prints the engine's screen.
    std::unique_ptr<CSessionPrinter> printer_;
    std::unique_ptr<CSessionScripts> scripts_;
    std::unique_ptr<CEngineLink> link_;
    std::unique_ptr<CTransport> transport_;
};
