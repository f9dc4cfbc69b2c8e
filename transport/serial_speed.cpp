// Speeds without a Bnnn constant, through the Linux termios2 interface. This
// file includes the kernel's termios definitions, which cannot live beside the
// C library's <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetCustomSpeed(int fd, int speed, int& actual);
int ReadCustomSpeed(int fd);

bool SetCustomSpeed(int fd, int speed, int& actual) {
    struct termios2 line {};
    if (speed <= 0 || ::ioctl(fd, TCGETS2, &line) != 0) {
        return false;
    }
    line.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    line.c_ospeed = static_cast<speed_t>(speed);
    line.c_ispeed = static_cast<speed_t>(speed);
    if (::ioctl(fd, TCSETS2, &line) != 0) {
        return false;
    }
    actual = ReadCustomSpeed(fd);
    return true;
}

int ReadCustomSpeed(int fd) {
    struct termios2 line {};
    if (::ioctl(fd, TCGETS2, &line) != 0) {
        return 0;
    }
    return static_cast<int>(line.c_ospeed);
}
