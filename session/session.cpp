/*
 * Builds one session's object graph. The constructor creates the engine first, then the printer
 * and the scripts, which both refer to it, and registers them with the engine. AdoptTransport adds
 * the transport and a link joining it to the engine, once per session. The destructor undoes these
 * steps in reverse order, so each part is detached from the engine before it is destroyed.
 * Connection reports from the transport are forwarded to the optional ISessionEvents.
 */
#include "session/session.h"

#include "settings/session_schema.h"
#include "transport/transport_factory.h"

CSession::CSession(IPlatform& platform, CTapiDialer* dialer) : platform_(platform), dialer_(dialer) {
    terminal_ = std::make_unique<CVT420Terminal>(platform_);
    // With a null service, the printer asks the platform's print service at each job.
    printer_ = std::make_unique<CSessionPrinter>(*terminal_, platform_, nullptr);
    terminal_->SetPrinter(printer_.get());
    scripts_ = std::make_unique<CSessionScripts>(*terminal_, platform_);
    terminal_->SetScripts(scripts_.get());
}

CSession::~CSession() {
    // Runs while every part still exists, so scripts stop and any transparent-print job ends
    // before anything is torn down.
    Shutdown();
    StopCapture();
    scripts_->SetTransport(nullptr);
    transport_.reset();  // before the link, which its reader used
    link_.reset();
    terminal_->SetScripts(nullptr);
    scripts_.reset();
    terminal_->SetPrinter(nullptr);
    printer_.reset();  // ends the print jobs still open
}

bool CSession::CreateTransport() {
    return AdoptTransport(
        CreateTransportForHostType(Settings().GetInt(setting::HostType), platform_, dialer_));
}

bool CSession::CreateTransportForChoice(int choice) {
    return AdoptTransport(::CreateTransportForChoice(choice, platform_, dialer_));
}

bool CSession::AdoptTransport(std::unique_ptr<CTransport> transport) {
    if (transport_ || !transport) {
        return false;
    }
    transport_ = std::move(transport);
    // The link needs both the engine and the transport, so it is created only here. Scripts reach
    // the connection through the link, not the transport.
    link_ = std::make_unique<CEngineLink>(*terminal_, *transport_);
    transport_->SetViews(this);
    scripts_->SetTransport(link_.get());
    return true;
}

void CSession::SetTitle(const std::string& title) {
    printer_->SetTitle(title);
    if (link_) {
        link_->SetTitle(title);
    }
}

std::string CSession::Describe() const {
    return transport_ && link_ ? transport_->Describe(*link_) : std::string();
}

void CSession::Prepare() {
    terminal_->Prepare();
}

bool CSession::Start() {
    return transport_ && transport_->Start();
}

TransportState CSession::State() const {
    return transport_ ? transport_->State() : TransportState::Idle;
}

void CSession::Disconnect(const CTransport::DispatchWait& wait) {
    if (transport_) {
        transport_->Disconnect(wait);
    }
    // Runs even without a transport, so a transparent-print job opened before any connection still
    // ends.
    printer_->EndJobNow();
}

void CSession::Shutdown(const CTransport::DispatchWait& wait) {
    scripts_->StopAll();
    Disconnect(wait);
}

bool CSession::StartCapture(const std::string& path) {
    if (!capture_.Open(path)) {
        return false;
    }
    terminal_->SetCapture(&capture_);
    // A link created after capture starts is not given the capture file here.
    if (link_) {
        link_->SetCaptureFile(&capture_);
    }
    return true;
}

// Detaches the file from both writers (each under its own lock) before
// closing it, so the reader never writes to a closed file.
void CSession::StopCapture() {
    terminal_->SetCapture(nullptr);
    if (link_) {
        link_->SetCaptureFile(nullptr);
    }
    capture_.Close();
}

void CSession::ConnectionStateChanged(TransportState state) {
    // events_ stays null until SetEvents, and reports are dropped until then.
    if (events_ != nullptr) {
        events_->ConnectionStateChanged(state);
    }
}

void CSession::ConnectionClosed() {
    if (events_ != nullptr) {
        events_->ConnectionClosed();
    }
}
