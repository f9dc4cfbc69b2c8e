// What the serial and the modem transports share once a line is open: reception
// in 100 ms polling passes, writes that wait while flow control holds the line
// off, and the break signal.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "transport/serial_port.h"
#include "transport/transport.h"

class CSerialLineTransport : public CTransport {
public:
    static constexpr size_t kRingCapacity = 8192;
    static constexpr size_t kReadChunk = 1024;
    static constexpr std::chrono::milliseconds kPollStep{100};
    static constexpr std::chrono::milliseconds kDefaultWriteTimeout{10000};
    static constexpr std::chrono::milliseconds kBreakDuration{500};

    // How long Write waits for a line that flow control holds off.
    void SetWriteTimeout(std::chrono::milliseconds timeout) { writeTimeout_ = timeout; }

    // Holds the break condition for 500 ms; false when no line is open or the
    // device refuses.
    bool SendBreak() override;

protected:
    CSerialLineTransport(int type, IPlatform& platform) : CTransport(type, kRingCapacity, platform) {}

    bool Initialize() override { return true; }
    bool Abort() override { return true; }  // the stop descriptor ends every wait
    // Waits in 100 ms passes for received bytes, an echo or the stop request; a
    // device that went away ends the session (state Closing).
    bool ReadStep() override;
    // Hands every byte to the device, waiting while the line is held off; false
    // when bytes are still unwritten after the write time-out (nothing is
    // reported as sent that was not).
    bool Write(const uint8_t* data, size_t length) override;

    // Supervision run in every polling pass: true when the connection is gone.
    virtual bool LineLost() { return false; }
    // The device went away (end of file, or an error of the device).
    virtual void DeviceGone() {}
    // Looks at each received chunk before it is displayed; true when it says the
    // connection is gone (the chunk is still displayed).
    virtual bool InspectReceived(const uint8_t*, size_t) { return false; }

    // The open line, shared with writers on other threads.
    std::shared_ptr<CSerialPort> Port() const;
    void SetPort(std::shared_ptr<CSerialPort> port);
    void ReleasePort();

private:
    enum class Step { Data, Wakeup, Stop, Gone, Idle };
    Step PollOnce(CSerialPort& port);
    Step ReceiveInto(CSerialPort& port);

    mutable std::mutex portLock_;
    std::shared_ptr<CSerialPort> port_;
    std::mutex writeLock_;  // one writer at a time, so units never interleave
    std::chrono::milliseconds writeTimeout_ = kDefaultWriteTimeout;
    bool lostAfterChunk_ = false;  // reader thread only
    uint8_t buffer_[kReadChunk] = {};
};
