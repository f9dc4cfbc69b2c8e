// What a transport needs of the session that owns it, and what it tells the
// session's windows. The session implements these; tests use recording ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Connection type codes, as stored in the HostType setting.
enum : int { kHostTelnet = 0, kHostSerial = 1, kHostLocal = 2, kHostModem = 3, kHostSsh = 4 };

// Transport states. Idle -> Connecting -> Connected -> Closing -> Closed; a failed
// or aborted connection goes from Connecting to Closed.
enum class TransportState : int { Idle = 0, Connecting = 1, Connected = 2, Closing = 4, Closed = 5 };

// The session settings a transport reads (and, for LocalEcho, writes).
enum class TransportSetting : int {
    HostName,
    Proxy,
    HostType,
    Port,
    Speed,
    Parity,
    StopBits,
    DataLength,
    LocalEcho,
    Local,
    FlowControl,
    TermID,
    CaptureDebug,
    UserID,
    Password,
    Columns,
    Lines,
    SshKeyFile,
};

// The session's settings as seen by a transport. Integer settings may be read on
// any thread while another writes them (each is one aligned 32-bit value); text
// settings are read by the reader thread only while connecting.
class ITransportSettings {
public:
    virtual ~ITransportSettings() = default;
    virtual int GetInt(TransportSetting which) const = 0;
    virtual std::string GetString(TransportSetting which) const = 0;
    virtual void SetInt(TransportSetting which, int value) = 0;
};

// Where received bytes go: the session's terminal engine. Called on the reader
// thread only.
class ITransportSink {
public:
    virtual ~ITransportSink() = default;
    // One chunk of bytes from the host (or echoed locally), in order.
    virtual void Receive(const uint8_t* data, size_t length) = 0;
    // Writes diagnostic text into the capture file when one is open; otherwise nothing.
    virtual void WriteCaptureDebug(const std::string& text) = 0;
    // The session title, the caption of the transport's message boxes.
    virtual std::string Title() const = 0;
};

// The connection messages to the session's windows (the screen-change messages
// come from the terminal engine's ITerminalViews). Both are posted: they may be
// called on the reader or the window thread, and an implementation must not wait
// for the window thread.
class ITransportViews {
public:
    virtual ~ITransportViews() = default;
    // The transport moved to a new state.
    virtual void ConnectionStateChanged(TransportState state) = 0;
    // The reader has ended (WM_TERM_CLOSED): close the window with AutoClose,
    // otherwise append " - Disconnected" to its caption.
    virtual void ConnectionClosed() = 0;
};
