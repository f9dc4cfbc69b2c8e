/*
 * Turns CLineSettings into termios settings and drives a serial terminal device through plain
 * POSIX calls. BuildLineTermios checks each setting's range and then maps it through the
 * kDataBits, kParity and kStopBits tables, indexed by the setting's value. Configure applies the
 * result and falls back to SetCustomSpeed when SpeedConstant finds no Bnnn constant. The
 * descriptor stays non-blocking, so Read returns at once and WriteAll waits in poll against one
 * deadline.
 */
#include "transport/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Exact speeds paired with their constants; a speed missing from this list has no constant and is
// set through termios2.
constexpr struct {
    int speed;
    speed_t constant;
} kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Indexed by dataLength - 5, so 5 gives CS5 and 8 gives CS8.
constexpr tcflag_t kDataBits[] = {CS5, CS6, CS7, CS8};

// Parity flags by the Parity setting: none, even, odd, mark, space. Mark and
// space use the "stick" parity bit (CMSPAR): PARODD then selects mark.
constexpr tcflag_t kParity[] = {0, PARENB, PARENB | PARODD, PARENB | CMSPAR | PARODD, PARENB | CMSPAR};

// termios has no one and a half stop bits; two stop bits are sent instead,
// which a receiver expecting one and a half accepts (the extra stop time is idle
// line), and which UARTs themselves use as 1.5 with five data bits.
constexpr tcflag_t kStopBits[] = {0, CSTOPB, CSTOPB};

// Turns off input translation, software flow control, parity checking, output processing, echo,
// line editing and signal keys. VMIN 0 with VTIME 0 makes read return at once with whatever is
// waiting.
void MakeRaw(termios& line) {
    line.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                           IXOFF | IXANY | INPCK | IUCLC | IMAXBEL);
    line.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    line.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cflag |= CREAD;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
}

// Both kinds of flow control are cleared first, so 0, and any value other than 1 or 2, leaves the
// line with none. Value 1 sets XON/XOFF in both directions and 2 sets RTS/CTS.
void ApplyFlowControl(termios& line, int flowControl) {
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    line.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (flowControl == 1) {
        line.c_iflag |= IXON | IXOFF;
    } else if (flowControl == 2) {
        line.c_cflag |= CRTSCTS;
    }
}

// Example: a deadline 2.3 ms away gives 3. A deadline already passed gives 0, which WriteAll
// treats as the time-out.
int MillisecondsLeft(Clock::time_point deadline) {
    // Rounded up, so a wait never ends a fraction of a millisecond early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// Linear search over kSpeeds. Only an exact match counts, so any speed not listed returns 0.
unsigned SpeedConstant(int speed) {
    for (const auto& entry : kSpeeds) {
        if (entry.speed == speed) {
            return entry.constant;
        }
    }
    return 0;
}

LineError BuildLineTermios(const termios& base, const CLineSettings& line, termios& out,
                           unsigned& speedConstant) {
    // Every check comes before any table is used, because each setting indexes an array directly
    // and an out-of-range value would read past its end.
    if (line.dataLength < 5 || line.dataLength > 8) {
        return LineError::DataLength;
    }
    if (line.parity < 0 || line.parity > 4) {
        return LineError::Parity;
    }
    if (line.stopBits < 0 || line.stopBits > 2) {
        return LineError::StopBits;
    }
    if (line.speed <= 0) {
        return LineError::Speed;  // B0 would hang the line up
    }
    // Starting from a copy of base keeps the flags raw mode does not touch. When the speed has no
    // constant, it also leaves the old speed in place until Configure sets the real one.
    out = base;
    MakeRaw(out);
    // All size, parity and stop-bit flags are cleared before the table values are added, so
    // nothing from base mixes in. Example: 7 data bits, even parity and two stop bits give CS7 |
    // PARENB | CSTOPB.
    out.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    out.c_cflag |= kDataBits[line.dataLength - 5] | kParity[line.parity] | kStopBits[line.stopBits];
    ApplyFlowControl(out, line.flowControl);
    speedConstant = SpeedConstant(line.speed);
    if (speedConstant != 0) {
        cfsetispeed(&out, speedConstant);
        cfsetospeed(&out, speedConstant);
    }
    return LineError::None;
}

std::string SerialDevicePath(const IProfile& profile, int port) {
    if (port < 0) {
        return {};
    }
    // The profile key counts from 1. Port 2 looks up "COM3" and, when that entry is empty, falls
    // back to /dev/ttyS2.
    const std::string mapped = profile.GetString("Ports", "COM" + std::to_string(port + 1), "");
    return mapped.empty() ? "/dev/ttyS" + std::to_string(port) : mapped;
}

std::unique_ptr<CSerialPort> CSerialPort::Open(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    // O_NONBLOCK keeps open from waiting for a carrier and makes later reads and writes return at
    // once. O_NOCTTY keeps the device from becoming the controlling terminal.
    CUniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    // The checks run in order and stop at the first failure, so TIOCEXCL and flock are only tried
    // on a descriptor that is a terminal.
    if (!fd.Valid() || !::isatty(fd.Get()) || ::ioctl(fd.Get(), TIOCEXCL) != 0 ||
        ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return nullptr;
    }
    return std::make_unique<CSerialPort>(std::move(fd), path);
}

CSerialPort::~CSerialPort() {
    if (fd_.Valid()) {
        ::ioctl(fd_.Get(), TIOCNXCL);
    }
}

LineError CSerialPort::Configure(const CLineSettings& line) {
    termios current{};
    termios wanted{};
    unsigned constant = 0;
    // The device's current settings are the base, so flags that BuildLineTermios does not manage
    // keep their values.
    if (::tcgetattr(fd_.Get(), &current) != 0) {
        return LineError::Device;
    }
    const LineError built = BuildLineTermios(current, line, wanted, constant);
    if (built != LineError::None) {
        return built;
    }
    wanted.c_cflag |= CLOCAL;  // a direct line: no carrier to wait for
    if (::tcsetattr(fd_.Get(), TCSANOW, &wanted) != 0) {
        return LineError::Device;
    }
    // With a constant, the speed was already part of `wanted` and tcsetattr has set it.
    if (constant != 0) {
        return LineError::None;
    }
    // No constant: set it exactly; a driver that rounds by more than 1 % (what
    // asynchronous receivers tolerate easily) cannot run the line at that speed.
    int actual = 0;
    if (!SetCustomSpeed(fd_.Get(), line.speed, actual)) {
        return LineError::Speed;
    }
    // Example: asking for 250000 when the driver gives 250500 leaves a difference of 500, and 500
    // * 100 = 50000 <= 250000 is accepted. A result of 253000 gives 300000, which is refused. When
    // the read-back fails and gives 0, the difference equals the speed, which is always refused.
    const long difference = static_cast<long>(actual) - line.speed;
    return (difference < 0 ? -difference : difference) * 100 <= line.speed ? LineError::None
                                                                           : LineError::Speed;
}

bool CSerialPort::ConfigureRaw(bool local, bool hangUpOnClose) {
    termios line{};
    if (::tcgetattr(fd_.Get(), &line) != 0) {
        return false;
    }
    MakeRaw(line);
    // CLOCAL and HUPCL are cleared together with the framing bits, so each is set only when its
    // argument asks for it. The line ends up at 8 data bits, no parity and one stop bit.
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CLOCAL | HUPCL);
    line.c_cflag |= CS8 | (local ? CLOCAL : 0) | (hangUpOnClose ? HUPCL : 0);
    return ::tcsetattr(fd_.Get(), TCSANOW, &line) == 0;
}

CSerialPort::ReadResult CSerialPort::Read(uint8_t* buffer, size_t max, size_t& count) {
    count = 0;
    const ssize_t got = ::read(fd_.Get(), buffer, max);
    if (got > 0) {
        count = static_cast<size_t>(got);
        return ReadResult::Data;
    }
    // Only "no data now" and an interrupted read return Nothing, so the caller simply polls again.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return ReadResult::Nothing;
    }
    return ReadResult::Gone;  // end of file, or the device went away (EIO, ENXIO, ENODEV)
}

bool CSerialPort::WriteAll(const uint8_t* data, size_t length, std::chrono::milliseconds timeout, int stopFd,
                           size_t& written) {
    written = 0;
    // One deadline covers the whole call, not each chunk, so a line held off again and again still
    // gives up `timeout` after the call started.
    const Clock::time_point deadline = Clock::now() + timeout;
    while (written < length) {
        const ssize_t sent = ::write(fd_.Get(), data + written, length - written);
        if (sent > 0) {
            written += static_cast<size_t>(sent);
            continue;
        }
        // An interrupted write is retried at once, without waiting.
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        // A write that returns 0 falls through to the wait, the same as EAGAIN.
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        // Held off (flow control, or a full output queue): wait for room.
        pollfd fds[2] = {{fd_.Get(), POLLOUT, 0}, {stopFd, POLLIN, 0}};
        const int left = MillisecondsLeft(deadline);
        if (left == 0) {
            return false;
        }
        const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, left);
        // An interrupted poll or a plain time-out both loop back to the write. Once the deadline
        // has passed, the next MillisecondsLeft returns 0 and ends the call.
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        // A stop request, or an error or hang-up on the device, ends the call; `written` still
        // holds what got through. POLLOUT alone loops back to write more.
        if (ready > 0 && (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)) {
            return false;
        }
    }
    return true;
}

bool CSerialPort::SendBreak(std::chrono::milliseconds duration) {
    // When the driver cannot start a break through ioctl, tcsendbreak with 0 sends one of the
    // system's default length instead of `duration`.
    if (::ioctl(fd_.Get(), TIOCSBRK) != 0) {
        return ::tcsendbreak(fd_.Get(), 0) == 0;
    }
    // The calling thread sleeps for the whole duration. CSerialLineTransport::SendBreak holds
    // writeLock_ during this call, so writes wait behind it.
    std::this_thread::sleep_for(duration);
    return ::ioctl(fd_.Get(), TIOCCBRK) == 0;
}

bool CSerialPort::SetDtr(bool on) {
    // TIOCMBIS sets and TIOCMBIC clears only the bits given, so the other modem lines are left as
    // they are.
    int bits = TIOCM_DTR;
    return ::ioctl(fd_.Get(), on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

CSerialPort::Carrier CSerialPort::CarrierState() const {
    int bits = 0;
    if (::ioctl(fd_.Get(), TIOCMGET, &bits) != 0) {
        return Carrier::Unknown;
    }
    return (bits & TIOCM_CAR) != 0 ? Carrier::Present : Carrier::Absent;
}

// TCIFLUSH discards only received data; output still queued is kept.
void CSerialPort::FlushInput() {
    ::tcflush(fd_.Get(), TCIFLUSH);
}
