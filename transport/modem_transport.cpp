/*
 * Runs a modem session on top of the serial line transport. Open dials through the dialer, takes
 * the call's serial port and queues any bytes that came with the connect. After that, each
 * received chunk and the carrier line are checked for the end of the call. Close releases the port
 * and hangs up. Status texts are fed to the sink as if received from the host. CNoCarrierWatch
 * matches "NO CARRIER" only at a line start and keeps its progress between chunks.
 */
#include "transport/modem_transport.h"

namespace {
const char kTypeChanged[] =
    "Connection type changed. You need to save the settings and restart the connection for new "
    "settings to be effective.";
constexpr char kNoCarrier[] = "NO CARRIER";
constexpr size_t kNoCarrierLength = sizeof kNoCarrier - 1;
}  // namespace

bool CNoCarrierWatch::Feed(const uint8_t* data, size_t length) {
    bool found = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(data[i]);
        if (matched_ > 0 && c == kNoCarrier[matched_]) {
            if (++matched_ == kNoCarrierLength) {
                found = true;
                matched_ = 0;
            }
        } else {
            // A mismatch restarts the match, and a match can begin only right after CR or LF, or
            // at the very start of the stream. So "xNO CARRIER" never matches, while "\r\nNO
            // CARRIER" does, even when split into "\r\nNO C" and "ARRIER".
            matched_ = lineStart_ && c == kNoCarrier[0] ? 1 : 0;
        }
        lineStart_ = c == '\r' || c == '\n';
    }
    return found;
}

CModemTransport::CModemTransport(IPlatform& platform, CTapiDialer& dialer)
    : CSerialLineTransport(kHostModem, platform), dialer_(dialer) {}

CModemTransport::~CModemTransport() {
    StopReader();
}

void CModemTransport::Show(const std::string& text) {
    if (Sink() != nullptr && !text.empty()) {
        Sink()->Receive(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
}

// Dials; the texts go to the session screen as if received. A failed or
// cancelled call leaves its text (not "Canceled.", which nobody is left to read).
bool CModemTransport::Open() {
    Show("Dialing...\r\n");
    std::string message;
    const bool connected =
        dialer_.Dial(IntSetting(TransportSetting::Port), StringSetting(TransportSetting::HostName), message,
                     StopSignal().Fd(), call_);
    if (!connected) {
        // A dial that ended because the session is closing shows no text.
        if (State() != TransportState::Closing) {
            Show(message);
        }
        return false;
    }
    std::shared_ptr<CSerialPort> port = dialer_.GetCommHandle(*call_);
    if (!port) {
        return false;
    }
    SetPort(std::move(port));
    Show("Connected.\r\n");
    const std::string& first = call_->Leftover();
    if (!first.empty()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(first.data());
        // Bytes that arrived with the connect reply are queued and also scanned, so a NO CARRIER
        // among them marks the call lost at once.
        Ring().Put(bytes, first.size());
        if (noCarrier_.Feed(bytes, first.size())) {
            call_->MarkCarrierLost();
        }
        Wakeup().Signal();  // the first step hands these bytes on without waiting for more
    }
    return true;
}

bool CModemTransport::Close() {
    ReleasePort();
    if (call_) {
        dialer_.HangUp(*call_);
        call_.reset();
    }
    return true;
}

// The line counts as lost when there is no call, when the call was marked lost, or when carrier
// was present at connect and the port now reports it absent. A line that never had carrier is not
// judged by DCD.
bool CModemTransport::LineLost() {
    if (!call_) {
        return true;
    }
    if (call_->CarrierLost()) {
        return true;
    }
    const std::shared_ptr<CSerialPort> port = Port();
    if (call_->CarrierAtConnect() && port && port->CarrierState() == CSerialPort::Carrier::Absent) {
        call_->MarkCarrierLost();
        return true;
    }
    return false;
}

bool CModemTransport::InspectReceived(const uint8_t* data, size_t length) {
    if (call_ && noCarrier_.Feed(data, length)) {
        call_->MarkCarrierLost();
        return true;
    }
    return false;
}

void CModemTransport::DeviceGone() {
    if (call_) {
        call_->MarkDeviceGone();
    }
}

bool CModemTransport::ApplySettings(const ITransportSettings& settings) {
    if (settings.GetInt(TransportSetting::HostType) != kHostModem) {
        ShowMessage(kTypeChanged, kAppCaption);
    }
    return true;
}

std::string CModemTransport::Describe(const ITransportSettings& settings) const {
    return "Phone# " + settings.GetString(TransportSetting::HostName);
}
