// SPDX-License-Identifier: MIT
// Low latency for USB serial adapters. FTDI-style chips hold received bytes in the adapter until
// their latency timer (16 ms by default) runs out; the low-latency flag shortens it to 1 ms.
#include <linux/serial.h>
#include <sys/ioctl.h>

#include "platform/serial_line/src/driver.h"

namespace serial_line {
namespace {

bool SetLowLatencyFlag(int fd, bool on, bool* changed) {
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) != 0)
        return false;
    const bool isOn = (info.flags & ASYNC_LOW_LATENCY) != 0;
    *changed = false;
    if (isOn == on)
        return true;
    info.flags = on ? (info.flags | ASYNC_LOW_LATENCY) : (info.flags & ~ASYNC_LOW_LATENCY);
    if (ioctl(fd, TIOCSSERIAL, &info) != 0)
        return false;
    *changed = true;
    return true;
}

}  // namespace

bool EnableLowLatency(int fd) {
    bool changed = false;
    return SetLowLatencyFlag(fd, true, &changed) && changed;
}

void DisableLowLatency(int fd) {
    bool changed = false;
    SetLowLatencyFlag(fd, false, &changed);
}

}  // namespace serial_line
