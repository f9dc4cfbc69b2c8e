// A serial line on a POSIX terminal device: opened exclusively, configured
// through termios (termios2 for speeds without a constant), read and written
// without blocking. Shared by the serial and the modem transports.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "transport/sync.h"

struct termios;

// Line parameters with the values the session settings store.
struct CLineSettings {
    int speed = 9600;     // bits per second
    int dataLength = 8;   // 5 to 8
    int parity = 0;       // 0 none, 1 even, 2 odd, 3 mark, 4 space
    int stopBits = 0;     // 0 one, 1 one and a half (sent as two), 2 two
    int flowControl = 0;  // 0 none, 1 XON/XOFF, 2 RTS/CTS
};

// Why a configuration was refused.
enum class LineError { None, DataLength, Parity, StopBits, Speed, Device };

// Builds the termios flags for `line` on top of `base` (raw mode: no echo, no
// line editing, no output processing). `speedConstant` receives the Bnnn
// constant of the speed, or 0 when the speed has none and needs termios2.
LineError BuildLineTermios(const termios& base, const CLineSettings& line, termios& out,
                           unsigned& speedConstant);
// The Bnnn constant of an exact speed, or 0.
unsigned SpeedConstant(int speed);

// Sets a speed that has no constant through termios2 (BOTHER) and reads back
// what the driver made of it into `actual`. False when the driver refuses.
bool SetCustomSpeed(int fd, int speed, int& actual);
// The output speed as the driver reports it through termios2 (0 on failure).
int ReadCustomSpeed(int fd);

// The device that COMn stands for: the profile's "Ports" entry "COMn" when there
// is one, otherwise /dev/ttyS(n-1). `port` counts from 0 (COM1). Empty when the
// port number is negative.
std::string SerialDevicePath(const IProfile& profile, int port);

class CSerialPort {
public:
    enum class ReadResult { Data, Nothing, Gone };
    enum class Carrier { Unknown, Present, Absent };

    // Opens an existing terminal device read/write with O_NOCTTY|O_NONBLOCK,
    // sets TIOCEXCL and takes an exclusive advisory lock (which also keeps out a
    // second session when running with privileges that pass TIOCEXCL). Null on
    // failure.
    static std::unique_ptr<CSerialPort> Open(const std::string& path);

    int Fd() const { return fd_.Get(); }
    const std::string& Path() const { return path_; }

    // Applies line parameters; on a speed the driver cannot set, Speed.
    LineError Configure(const CLineSettings& line);
    // Raw 8-bit mode keeping the current speed, for a modem's command line;
    // `local` ignores the modem control lines (CLOCAL), `hangUpOnClose` drops
    // DTR when the device is closed (HUPCL).
    bool ConfigureRaw(bool local, bool hangUpOnClose);

    // Reads what is waiting (up to `max` bytes).
    ReadResult Read(uint8_t* buffer, size_t max, size_t& count);
    // Writes every byte, waiting for the device to take more (flow control may
    // hold it off) until `timeout` passes or `stop` becomes readable. `written`
    // receives the count accepted; true only when all were.
    bool WriteAll(const uint8_t* data, size_t length, std::chrono::milliseconds timeout, int stopFd,
                  size_t& written);
    // Holds the break condition for `duration`.
    bool SendBreak(std::chrono::milliseconds duration);
    // Drops (false) or raises (true) DTR; false when the device has no modem lines.
    bool SetDtr(bool on);
    // DCD as the driver reports it; Unknown when the device has no modem lines.
    Carrier CarrierState() const;
    // Discards received bytes that nobody has read yet.
    void FlushInput();

    // Takes an open descriptor (Open is the usual way in).
    CSerialPort(CUniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    // Gives up the exclusive claim (TIOCEXCL outlives a descriptor otherwise).
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

private:
    CUniqueFd fd_;
    std::string path_;
};
