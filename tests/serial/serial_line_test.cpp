#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <cstdio>
#include <fstream>

#include "tests/common/test_platform.h"
#include "tests/serial/pty_pair.h"
#include "transport/serial_port.h"

namespace {

using serial_test::CPtyPair;

termios CookedBase() {
    termios base{};
    base.c_iflag = ICRNL | IXON | IXANY | ISTRIP;
    base.c_oflag = OPOST | ONLCR;
    base.c_lflag = ICANON | ECHO | ISIG;
    base.c_cflag = CS8 | CREAD | CRTSCTS | PARENB;
    base.c_cc[VMIN] = 1;
    return base;
}

// What each setting asks of termios, on top of a cooked line that has flow
// control and parity of its own (none of which may survive unless asked for).
TEST(SerialLine, BuildsTermiosFromSettings) {
    struct Case {
        CLineSettings line;
        tcflag_t size;
        tcflag_t parity;  // PARENB | PARODD | CMSPAR as wanted
        bool twoStops;
        bool xonXoff;
        bool rtsCts;
        unsigned speed;  // 0: needs termios2
    } cases[] = {
        {{19200, 7, 1, 0, 1}, CS7, PARENB, false, true, false, B19200},
        {{9600, 8, 0, 0, 0}, CS8, 0, false, false, false, B9600},
        {{115200, 8, 2, 2, 2}, CS8, PARENB | PARODD, true, false, true, B115200},
        {{2400, 7, 3, 1, 0}, CS7, PARENB | PARODD | CMSPAR, true, false, false, B2400},
        {{300, 6, 4, 0, 0}, CS6, PARENB | CMSPAR, false, false, false, B300},
        {{3600, 5, 0, 0, 0}, CS5, 0, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.speed);
        termios out{};
        unsigned constant = 99;
        ASSERT_EQ(BuildLineTermios(CookedBase(), c.line, out, constant), LineError::None);
        EXPECT_EQ(out.c_cflag & CSIZE, c.size);
        EXPECT_EQ(out.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((out.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ((out.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xonXoff);
        EXPECT_EQ((out.c_iflag & (IXON | IXOFF | IXANY)) != 0, c.xonXoff);
        EXPECT_EQ((out.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ(constant, c.speed);
        if (c.speed != 0) {
            EXPECT_EQ(cfgetospeed(&out), c.speed);
            EXPECT_EQ(cfgetispeed(&out), c.speed);
        }
        // Raw: no line editing, echo, signals, translation or stripping.
        EXPECT_EQ(out.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(out.c_iflag & (ICRNL | ISTRIP), 0u);
        EXPECT_EQ(out.c_oflag & OPOST, 0u);
        EXPECT_NE(out.c_cflag & CREAD, 0u);
        EXPECT_EQ(out.c_cc[VMIN], 0);
    }
}

TEST(SerialLine, RefusesValuesOutsideTheirRange) {
    struct Case {
        CLineSettings line;
        LineError error;
    } cases[] = {
        {{9600, 4, 0, 0, 0}, LineError::DataLength}, {{9600, 9, 0, 0, 0}, LineError::DataLength},
        {{9600, 8, 5, 0, 0}, LineError::Parity},     {{9600, 8, -1, 0, 0}, LineError::Parity},
        {{9600, 8, 0, 3, 0}, LineError::StopBits},   {{0, 8, 0, 0, 0}, LineError::Speed},
        {{-300, 8, 0, 0, 0}, LineError::Speed},
    };
    for (const Case& c : cases) {
        termios out{};
        unsigned constant = 0;
        EXPECT_EQ(BuildLineTermios(CookedBase(), c.line, out, constant), c.error) << c.line.speed;
    }
}

TEST(SerialLine, MapsComPortsToDevices) {
    CMemoryProfile profile;
    profile.WriteString("Ports", "COM3", "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath(profile, 0), "/dev/ttyS0");
    EXPECT_EQ(SerialDevicePath(profile, 2), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath(profile, 11), "/dev/ttyS11");
    EXPECT_EQ(SerialDevicePath(profile, -1), "");
}

// A speed without a constant is set exactly through termios2 and reads back
// from the other end of the line.
TEST(SerialLine, SetsSpeedsWithoutConstantExactly) {
    CPtyPair pty;
    ASSERT_TRUE(pty.Valid());
    auto port = CSerialPort::Open(pty.Path());
    ASSERT_TRUE(port);
    EXPECT_EQ(port->Configure({3600, 8, 0, 0, 0}), LineError::None);
    EXPECT_EQ(ReadCustomSpeed(pty.Master()), 3600);
    EXPECT_EQ(port->Configure({19200, 8, 0, 0, 0}), LineError::None);
    termios seen{};
    ASSERT_EQ(tcgetattr(pty.Master(), &seen), 0);
    EXPECT_EQ(cfgetospeed(&seen), speed_t{B19200});
}

// Exclusive: a second open of the same line fails, even with privileges that
// pass TIOCEXCL; a file that is no terminal and a missing device fail too.
TEST(SerialLine, OpensOnlyFreeTerminalDevices) {
    CPtyPair pty;
    ASSERT_TRUE(pty.Valid());
    auto first = CSerialPort::Open(pty.Path());
    ASSERT_TRUE(first);
    EXPECT_FALSE(CSerialPort::Open(pty.Path()));
    first.reset();
    EXPECT_TRUE(CSerialPort::Open(pty.Path()));

    const std::string plain = testing::TempDir() + "/serial_plain_file";
    std::ofstream(plain) << "not a tty";
    EXPECT_FALSE(CSerialPort::Open(plain));
    std::remove(plain.c_str());
    EXPECT_FALSE(CSerialPort::Open("/nonexistent/ttyS99"));
    EXPECT_FALSE(CSerialPort::Open(""));
}

}  // namespace
