// SPDX-License-Identifier: MIT
// Format and modem lines of an open COM port.
#include <mutex>

#include "platform/serial_line/src/errors_windows.h"
#include "platform/serial_line/src/line_windows.h"

namespace serial_line {
namespace {

// A port without modem control (a pseudo-terminal under Wine) refuses the functions, with
// whatever code its driver picks; a gone device says so its own way.
Status ModemFailure(DWORD code) {
    if (MeansDeviceGone(code))
        return Status{Error::kHungUp, static_cast<int>(code)};
    return Status{Error::kNoModemLines, static_cast<int>(code)};
}

}  // namespace

Status ComLine::SetFormat(const LineFormat& format) {
    return Guarded([&]() { return ApplyFormat(handle_, format, levels_); });
}

Status ComLine::GetFormat(LineFormat* format) {
    return Guarded([&]() { return ReportFormat(handle_, format); });
}

Status ComLine::SetDtr(bool raised) {
    return SetModemLine(raised ? SETDTR : CLRDTR, &levels_.dtr, raised);
}

Status ComLine::SetRts(bool raised) {
    return SetModemLine(raised ? SETRTS : CLRRTS, &levels_.rts, raised);
}

// The level is kept, so that a later format change (SetCommState sets both lines from its DCB)
// leaves the line where the caller put it.
Status ComLine::SetModemLine(DWORD function, bool* level, bool raised) {
    return Guarded([&]() {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (!EscapeCommFunction(handle_, function))
            return ModemFailure(GetLastError());
        *level = raised;
        return Status{};
    });
}

// Windows tells no output line's level; the line knows what it set them to, and setting DTR to
// that level again, which changes nothing, tells whether the port has modem lines at all.
Status ComLine::GetModemLines(bool* dtrRaised, bool* rtsRaised) {
    return Guarded([&]() {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (!EscapeCommFunction(handle_, levels_.dtr ? SETDTR : CLRDTR))
            return ModemFailure(GetLastError());
        *dtrRaised = levels_.dtr;
        *rtsRaised = levels_.rts;
        return Status{};
    });
}

Status ComLine::GetModemStatus(ModemStatus* status) {
    return Guarded([&]() {
        DWORD lines = 0;
        if (!GetCommModemStatus(handle_, &lines))
            return ModemFailure(GetLastError());
        status->cts = (lines & MS_CTS_ON) != 0;
        status->dsr = (lines & MS_DSR_ON) != 0;
        status->cd = (lines & MS_RLSD_ON) != 0;
        status->ri = (lines & MS_RING_ON) != 0;
        return Status{};
    });
}

}  // namespace serial_line
