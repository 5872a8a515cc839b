// GetCommState and SetCommState: the DCB line format over termios.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win32/comm_driver.h"
#include "platform/win32/comm_errors.h"
#include "platform/win32/comm_line_format.h"
#include "platform/win32/comm_port.h"
#include "platform/win32/api/commapi.h"

namespace win32 {
namespace {

struct StandardRate {
    DWORD rate;
    speed_t code;
};

// Rates with a termios constant; any other goes through the arbitrary-rate interface.
constexpr StandardRate kStandardRates[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool FindSpeedCode(DWORD rate, speed_t* code) {
    for (const StandardRate& entry : kStandardRates) {
        if (entry.rate == rate) {
            *code = entry.code;
            return true;
        }
    }
    return false;
}

// Drivers round a rate to what their clock divides to; a UART copes with 2 per cent.
bool RateClose(DWORD actual, DWORD wanted) {
    return std::llabs(static_cast<long long>(actual) - wanted) * 50 <= wanted;
}

bool SetRate(int fd, termios* line, DWORD rate) {
    speed_t code = B0;
    if (!FindSpeedCode(rate, &code)) {
        return tcsetattr(fd, TCSANOW, line) == 0 && SetArbitraryBaudRate(fd, rate);
    }
    cfsetispeed(line, code);
    cfsetospeed(line, code);
    return tcsetattr(fd, TCSANOW, line) == 0;
}

// The driver may take part of a request without a word; only what reads back counts.
bool LineMatches(int fd, const termios& wanted, DWORD rate) {
    termios actual{};
    DWORD actualRate = 0;
    if (tcgetattr(fd, &actual) != 0 || !ReadBaudRate(fd, &actualRate))
        return false;
    return SameLineFormat(actual, wanted) && RateClose(actualRate, rate);
}

BOOL ApplyLineFormat(int fd, const DCB& dcb) {
    termios previous{};
    DWORD previousRate = 0;
    if (tcgetattr(fd, &previous) != 0 || !ReadBaudRate(fd, &previousRate)) {
        return FailWithErrno(errno);
    }
    termios line = previous;
    WriteLineFormat(dcb, &line);
    if (SetRate(fd, &line, dcb.BaudRate) && LineMatches(fd, line, dcb.BaudRate))
        return TRUE;
    SetRate(fd, &previous, previousRate);  // leave the line as it was
    return FailWith(ERROR_INVALID_PARAMETER);
}

BOOL ReportLineFormat(int fd, DCB* dcb) {
    termios line{};
    DWORD rate = 0;
    if (tcgetattr(fd, &line) != 0 || !ReadBaudRate(fd, &rate))
        return FailWithErrno(errno);
    *dcb = DCB();
    dcb->BaudRate = rate;
    ReadLineFormat(line, dcb);
    return TRUE;
}

}  // namespace
}  // namespace win32

BOOL GetCommState(HANDLE handle, LPDCB dcb) {
    auto port = win32::FindTerminalPort(handle);
    if (!port)
        return FALSE;
    if (dcb == nullptr)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    return port->WithDescriptor([&](int fd) { return win32::ReportLineFormat(fd, dcb); });
}

BOOL SetCommState(HANDLE handle, LPDCB dcb) {
    auto port = win32::FindTerminalPort(handle);
    if (!port)
        return FALSE;
    if (dcb == nullptr || !win32::ValidLineFormat(*dcb)) {
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    }
    return port->WithDescriptor([&](int fd) { return win32::ApplyLineFormat(fd, *dcb); });
}
