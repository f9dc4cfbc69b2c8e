/*
 * Opens the device that the session's COMn setting names, applies the line parameters to it and
 * hands it to CSerialLineTransport, which does the reading and writing. Settings changed during a
 * session reach the open line only while the connection type and port still match the ones
 * recorded at Open in openPort_. Any other change asks for a restart.
 */
#include "transport/serial_transport.h"

#include <cstdio>

namespace {
const char kRestart[] =
    "You need to save the settings and restart the connection for new settings to be effective.";

std::string ComName(int port) {
    return "COM" + std::to_string(port + 1);
}
}  // namespace

CSerialTransport::CSerialTransport(IPlatform& platform) : CSerialLineTransport(kHostSerial, platform) {}

CSerialTransport::~CSerialTransport() {
    // StopReader runs here, in the most derived destructor, before openPort_ and the base class
    // are destroyed.
    StopReader();
}

CLineSettings CSerialTransport::LineFrom(const ITransportSettings& settings) {
    CLineSettings line;
    line.speed = settings.GetInt(TransportSetting::Speed);
    line.dataLength = settings.GetInt(TransportSetting::DataLength);
    line.parity = settings.GetInt(TransportSetting::Parity);
    line.stopBits = settings.GetInt(TransportSetting::StopBits);
    line.flowControl = settings.GetInt(TransportSetting::FlowControl);
    return line;
}

bool CSerialTransport::Open() {
    if (Settings() == nullptr) {
        return false;
    }
    // A negative port gives an empty path, which CSerialPort::Open refuses, so Open fails.
    const int port = IntSetting(TransportSetting::Port);
    std::unique_ptr<CSerialPort> line = CSerialPort::Open(SerialDevicePath(Platform().Profile(), port));
    if (!line) {
        return false;
    }
    // Without a sink, any message ApplyLine shows gets an empty caption.
    const std::string caption = Sink() != nullptr ? Sink()->Title() : std::string();
    if (!ApplyLine(*line, LineFrom(*Settings()), caption)) {
        return false;
    }
    line->FlushInput();  // bytes queued before the session opened the line are stale
    // ApplySettings compares later settings with this port to decide whether the open line can be
    // changed in place.
    openPort_ = port;
    SetPort(std::move(line));
    return true;
}

bool CSerialTransport::Close() {
    ReleasePort();
    return true;
}

bool CSerialTransport::ApplySettings(const ITransportSettings& settings) {
    const std::shared_ptr<CSerialPort> port = Port();
    // When any check fails, the restart message is shown and true is returned, so the new settings
    // are accepted without touching the line.
    if (settings.GetInt(TransportSetting::HostType) != kHostSerial ||
        settings.GetInt(TransportSetting::Port) != openPort_.load() || !port) {
        ShowMessage(kRestart, kAppCaption);
        return true;
    }
    return ApplyLine(*port, LineFrom(settings), kAppCaption);
}

// Applies the parameters; a speed the driver cannot run is named in a message
// (every other refusal is a plain failure).
bool CSerialTransport::ApplyLine(CSerialPort& port, const CLineSettings& line,
                                 const std::string& caption) const {
    const LineError error = port.Configure(line);
    if (error == LineError::Speed) {
        char text[160];
        std::snprintf(text, sizeof text, "The serial port %s cannot be set to %d bits per second.",
                      port.Path().c_str(), line.speed);
        ShowMessage(text, caption);
    }
    // Only LineError::None counts as success; every other error, including Speed, returns false.
    return error == LineError::None;
}

std::string CSerialTransport::Describe(const ITransportSettings& settings) const {
    return ComName(settings.GetInt(TransportSetting::Port));
}
