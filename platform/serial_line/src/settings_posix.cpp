// SPDX-License-Identifier: MIT
#include "platform/serial_line/src/settings_posix.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/serial_line/src/driver.h"
#include "platform/serial_line/src/format_flags.h"
#include "platform/serial_line/src/transfer.h"

namespace serial_line {
namespace {

struct StandardRate {
    std::uint32_t rate;
    speed_t code;
};

// Rates with a termios constant; any other goes through the arbitrary-rate interface.
constexpr StandardRate kStandardRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool FindSpeedCode(std::uint32_t rate, speed_t* code) {
    for (const StandardRate& entry : kStandardRates) {
        if (entry.rate == rate) {
            *code = entry.code;
            return true;
        }
    }
    return false;
}

// Drivers round a rate to what their clock divides to; a UART copes with 2 per cent.
bool RateClose(std::uint32_t actual, std::uint32_t wanted) {
    return std::llabs(static_cast<long long>(actual) - wanted) * 50 <= wanted;
}

bool SetRate(int fd, termios* line, std::uint32_t rate) {
    speed_t code = B0;
    if (!FindSpeedCode(rate, &code))
        return tcsetattr(fd, TCSANOW, line) == 0 && SetArbitraryBaudRate(fd, rate);
    cfsetispeed(line, code);
    cfsetospeed(line, code);
    return tcsetattr(fd, TCSANOW, line) == 0;
}

// The driver may take part of a request without a word; only what reads back counts.
bool LineMatches(int fd, const termios& wanted, std::uint32_t rate) {
    termios actual{};
    std::uint32_t actualRate = 0;
    if (tcgetattr(fd, &actual) != 0 || !ReadBaudRate(fd, &actualRate))
        return false;
    return SameFormatFlags(actual, wanted) && RateClose(actualRate, rate);
}

// A start bit, 8 data bits, a parity bit and 2 stop bits: no byte takes longer on the line.
constexpr std::uint64_t kMostBitsPerByte = 12;
constexpr std::uint64_t kMostDrainMs = 5000;

// The session's last bytes (often a frame written just before the close) leave at our rate
// before the old one comes back: the output queue gets twice its line time and 50 ms more (at
// most kMostDrainMs), then tcdrain lets the UART's FIFO empty, unless flow control could hold
// it for ever. False when the queue did not drain in time (the device stopped taking bytes).
bool LetOutputLeave(int fd) {
    termios now{};
    std::uint32_t rate = 0;
    int queued = 0;
    if (tcgetattr(fd, &now) != 0 || !ReadBaudRate(fd, &rate) || rate == 0 ||
        ioctl(fd, TIOCOUTQ, &queued) != 0) {
        return false;
    }
    const std::uint64_t lineMs =
        std::uint64_t(std::max(queued, 0)) * kMostBitsPerByte * 1000 / rate;
    const std::uint64_t allowedMs = std::min<std::uint64_t>(2 * lineMs + 50, kMostDrainMs);
    if (!DrainOutput(fd, Deadline::AfterMs(allowedMs)))
        return false;
    return (now.c_cflag & CRTSCTS) != 0 || tcdrain(fd) == 0;
}

}  // namespace

bool SaveSettings(int fd, SavedSettings* saved) {
    return tcgetattr(fd, &saved->line) == 0 && ReadBaudRate(fd, &saved->rate);
}

bool RestoreSettings(int fd, const SavedSettings& saved) {
    termios line = saved.line;
    return SetRate(fd, &line, saved.rate);
}

// What did not leave in time is dropped, so that a close never hangs. Input not read by now
// belongs to nobody; with the old settings a cooked line would echo it.
bool PutBackSettings(int fd, const SavedSettings& saved) {
    if (!LetOutputLeave(fd))
        tcflush(fd, TCOFLUSH);
    tcflush(fd, TCIFLUSH);
    return RestoreSettings(fd, saved);
}

// No echo, no line editing, no CR/LF translation, no signals, no flow control of either kind,
// and reads that never wait. cfmakeraw leaves IXOFF, IXANY, CSTOPB and CRTSCTS as they were, so
// those are cleared by hand.
bool MakeRaw(int fd) {
    termios line{};
    if (tcgetattr(fd, &line) != 0)
        return false;
    cfmakeraw(&line);
    line.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    line.c_cflag &= ~(CSTOPB | CRTSCTS);
    line.c_cflag |= CLOCAL | CREAD;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &line) == 0;
}

Status ApplyFormat(int fd, const LineFormat& format) {
    if (!IsValidFormat(format))
        return Status{Error::kBadArgument, 0};
    SavedSettings previous;
    if (!SaveSettings(fd, &previous))
        return StatusFromErrno(errno);
    termios line = previous.line;
    WriteFormatFlags(format, &line);
    if (SetRate(fd, &line, format.baudRate) && LineMatches(fd, line, format.baudRate))
        return Status{};
    RestoreSettings(fd, previous);  // leave the line as it was
    return Status{Error::kUnsupportedFormat, 0};
}

Status ReportFormat(int fd, LineFormat* format) {
    termios line{};
    std::uint32_t rate = 0;
    if (tcgetattr(fd, &line) != 0 || !ReadBaudRate(fd, &rate))
        return StatusFromErrno(errno);
    *format = LineFormat();
    format->baudRate = rate;
    ReadFormatFlags(line, format);
    return Status{};
}

}  // namespace serial_line
