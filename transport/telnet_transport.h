// A Telnet connection (RFC 854), direct or through a proxy that is told the
// destination in one text line "host port\n".
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "transport/telnet_filter.h"
#include "transport/transport.h"

class CTelnetTransport final : public CTransport, private ITelnetResponder {
public:
    static constexpr size_t kRingCapacity = 8192;
    // One receive takes up to this much. A fast host fills the socket while the
    // engine works; taking it all in one receive wakes the host (and pays the
    // socket's fixed costs) once per chunk instead of once per small read. The
    // buffer's pages are touched only as far as receives fill them, so a quiet
    // session keeps a few pages of it. While the screen is held at most one such
    // chunk waits in the ring.
    static constexpr size_t kReceiveChunk = size_t{4} << 20;
    // Output waiting for the socket is kept up to this many bytes; a Write that
    // would pass it is refused whole.
    static constexpr size_t kMaxPendingOutput = CRingBuffer::kDefaultMaxCapacity;

    explicit CTelnetTransport(IPlatform& platform);
    ~CTelnetTransport() override;

    // A limit on resolving and connecting (zero, the default: the system's own).
    void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }

    bool ApplySettings(const ITransportSettings& settings) override;
    std::string Describe(const ITransportSettings& settings) const override;
    std::optional<ConnectAttempt> LastConnectAttempt() const override;

protected:
    bool Initialize() override { return true; }
    bool Open() override;
    bool Close() override;
    bool Abort() override { return true; }  // the stop descriptor already wakes every wait
    bool ReadStep() override;
    bool Write(const uint8_t* data, size_t length) override;
    void WaitWhileHeld() override;

private:
    enum class Wait { Data, Wakeup, Stop, Failed };
    enum class Received { Data, Nothing, Closed };

    bool Connect(const std::string& host, int port);
    bool ConnectFailed(std::string why);
    bool AwaitProxyGreeting();
    Wait WaitForSocket(bool wantData);
    Received ReceiveChunk();
    bool Enqueue(const uint8_t* data, size_t length);
    bool FlushLocked();
    bool HasPendingOutput();

    // ITelnetResponder, on the reader thread.
    void SendCommand(const uint8_t* bytes, size_t length) override;
    void SetLocalEcho(bool on) override;
    void LogNegotiation(int verb, int option) override;
    int TermID() const override;

    CTelnetFilter filter_{*this};
    CUniqueFd socket_;
    std::chrono::milliseconds connectTimeout_{0};
    std::string host_;
    int port_ = 0;
    // Written by the reader while it connects, read by anyone.
    mutable std::mutex attemptLock_;
    ConnectAttempt attempt_;

    // Output not yet taken by the socket; every send happens under this lock so
    // replies and typed data never interleave inside a unit.
    std::mutex sendLock_;
    std::vector<uint8_t> pending_;
    size_t pendingStart_ = 0;
    bool sendFailed_ = false;

    std::unique_ptr<uint8_t[]> receive_ = std::make_unique_for_overwrite<uint8_t[]>(kReceiveChunk);
    // The last receive filled the buffer, so more data is probably waiting.
    bool receiveFull_ = false;
};
