// Test doubles and helpers for the transport tests: settings in memory, a sink
// and views that record what they get, a scripted TCP peer and a real Telnet
// daemon. Every wait has a generous deadline that only guards against a hang.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/common/telnet_daemon.h"
#include "tests/common/test_platform.h"
#include "transport/sync.h"
#include "transport/transport.h"
#include "transport/transport_interfaces.h"

namespace transport_test {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kGuard = 20s;

class CMemorySettings : public ITransportSettings {
public:
    int GetInt(TransportSetting which) const override;
    std::string GetString(TransportSetting which) const override;
    void SetInt(TransportSetting which, int value) override;
    void SetString(TransportSetting which, const std::string& value);

private:
    mutable std::mutex lock_;
    std::map<TransportSetting, int> ints_;
    std::map<TransportSetting, std::string> strings_;
};

class CRecordingSink : public ITransportSink {
public:
    void Receive(const uint8_t* data, size_t length) override;
    void WriteCaptureDebug(const std::string& text) override;
    std::string Title() const override { return "Session Title"; }

    std::string Received() const;
    std::string Captured() const;
    size_t ChunkCount() const;
    // Waits until the received text has at least `count` bytes.
    bool WaitForSize(size_t count, std::chrono::milliseconds guard = kGuard) const;
    bool WaitForText(const std::string& text, std::chrono::milliseconds guard = kGuard) const;

    // Runs inside Receive (on the reader thread), e.g. to block it.
    std::function<void()> onReceive;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::string received_;
    std::string captured_;
    size_t chunks_ = 0;
};

class CRecordingViews : public ITransportViews {
public:
    void ConnectionStateChanged(TransportState state) override;
    void ConnectionClosed() override;

    std::vector<TransportState> States() const;
    int ClosedCount() const;
    bool WaitForClosed(std::chrono::milliseconds guard = kGuard) const;
    bool WaitForState(TransportState state, std::chrono::milliseconds guard = kGuard) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<TransportState> states_;
    int closed_ = 0;
};

// One end of a TCP connection driven by the test thread.
class CPeerConnection {
public:
    explicit CPeerConnection(CUniqueFd fd) : fd_(std::move(fd)) {}
    bool Valid() const { return fd_.Valid(); }
    int Fd() const { return fd_.Get(); }
    bool Send(const std::string& bytes);
    // Reads until exactly `count` bytes arrived (false on close or deadline).
    bool ReadExactly(size_t count, std::string& out, std::chrono::milliseconds guard = kGuard);
    // Reads until `text` has been seen; `out` gets everything read.
    bool ReadUntil(const std::string& text, std::string& out, std::chrono::milliseconds guard = kGuard);
    // True when the other side closed (read gives end of file) before the deadline.
    bool WaitForEof(std::chrono::milliseconds guard = kGuard);
    void Close() { fd_.Reset(); }

private:
    CUniqueFd fd_;
};

// A listening socket on a free loopback port.
class CPeerListener {
public:
    explicit CPeerListener(const char* address = "127.0.0.1", int backlog = 8);
    int Port() const { return port_; }
    bool Valid() const { return fd_.Valid(); }
    CPeerConnection Accept(std::chrono::milliseconds guard = kGuard);

private:
    CUniqueFd fd_;
    int port_ = 0;
};

// A port on which nothing listens (bound, then released).
int UnusedPort();
// Connects a blocking client socket to 127.0.0.1:port; invalid on failure.
CUniqueFd ConnectLoopback(int port);

// telnetd behind socat on a free loopback port, started in its own process
// group and stopped by that id.
class CTelnetDaemon : public CTestTelnetDaemon {
public:
    CTelnetDaemon() : CTestTelnetDaemon(Mode::Shell) {}
};

// One session around a transport: the transport is declared last so that it
// (and its reader) goes before everything the reader uses.
struct CSession {
    CTestPlatform platform;
    CMemorySettings settings;
    CRecordingSink sink;
    CRecordingViews views;
    std::unique_ptr<CTransport> transport;

    void Attach(std::unique_ptr<CTransport> created);
    std::vector<CTestPlatform::ShownMessage> Messages();
    bool Send(const std::string& bytes);
};

}  // namespace transport_test
