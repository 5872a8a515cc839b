// SPDX-License-Identifier: MIT
// Low latency for USB serial adapters. FTDI-style chips hold received bytes in the adapter until
// their latency timer (16 ms by default) runs out; the low-latency flag shortens it to 1 ms.
#include <linux/serial.h>
#include <sys/ioctl.h>

#include "platform/serial_line/src/driver.h"

namespace serial_line {
namespace {

bool ReadLowLatencyFlag(int fd, serial_struct* info, bool* isOn) {
    if (ioctl(fd, TIOCGSERIAL, info) != 0)
        return false;
    *isOn = (info->flags & ASYNC_LOW_LATENCY) != 0;
    return true;
}

// *changed tells whether the flag now reads back as asked and read otherwise before: some
// drivers (cdc_acm) accept the request and keep nothing of it.
bool SetLowLatencyFlag(int fd, bool on, bool* changed) {
    serial_struct info{};
    bool isOn = false;
    *changed = false;
    if (!ReadLowLatencyFlag(fd, &info, &isOn))
        return false;
    if (isOn == on)
        return true;
    info.flags = on ? (info.flags | ASYNC_LOW_LATENCY) : (info.flags & ~ASYNC_LOW_LATENCY);
    if (ioctl(fd, TIOCSSERIAL, &info) != 0 || !ReadLowLatencyFlag(fd, &info, &isOn))
        return false;
    *changed = isOn == on;
    return *changed;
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
