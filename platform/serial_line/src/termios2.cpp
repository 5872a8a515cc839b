// SPDX-License-Identifier: MIT
// Arbitrary rates through termios2. <asm/termbits.h> defines its own struct termios, so this file
// must not see <termios.h>; ioctl is declared by hand because <sys/ioctl.h> brings in the other.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cerrno>

#include "platform/serial_line/src/driver.h"

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace serial_line {
namespace {

bool GetTermios2(int fd, termios2* settings) {
    int result;
    do {
        result = ioctl(fd, TCGETS2, settings);
    } while (result < 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

bool SetArbitraryBaudRate(int fd, std::uint32_t rate) {
    termios2 settings{};
    if (!GetTermios2(fd, &settings))
        return false;
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ospeed = rate;
    settings.c_ispeed = rate;
    int result;
    do {
        result = ioctl(fd, TCSETS2, &settings);
    } while (result < 0 && errno == EINTR);
    return result == 0;
}

bool ReadBaudRate(int fd, std::uint32_t* rate) {
    termios2 settings{};
    if (!GetTermios2(fd, &settings))
        return false;
    *rate = settings.c_ospeed;
    return true;
}

}  // namespace serial_line
