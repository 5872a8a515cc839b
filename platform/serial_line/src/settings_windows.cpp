// SPDX-License-Identifier: MIT
#include "platform/serial_line/src/settings_windows.h"

#include "platform/serial_line/src/errors_windows.h"

namespace serial_line {
namespace {

// Reads and changes a COM port's state through its DCB. MakeRaw and ApplyFormat start from the DCB
// the port reports and alter the fields they own, so the rest keep their values. The two tables
// translate parity and stop bits in both directions. ApplyFormat reads the port back after writing
// and returns it to the earlier DCB when the result differs from the request.
struct ParityCode {
    Parity parity;
    BYTE code;
};

constexpr ParityCode kParityCodes[] = {
    {Parity::kNone, NOPARITY},   {Parity::kOdd, ODDPARITY},     {Parity::kEven, EVENPARITY},
    {Parity::kMark, MARKPARITY}, {Parity::kSpace, SPACEPARITY},
};

struct StopCode {
    StopBits stopBits;
    BYTE code;
};

constexpr StopCode kStopCodes[] = {
    {StopBits::kOne, ONESTOPBIT},
    {StopBits::kOneAndHalf, ONE5STOPBITS},
    {StopBits::kTwo, TWOSTOPBITS},
};

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

Status LastError() {
    return StatusFromWinError(GetLastError());
}

bool ReadDcb(HANDLE port, DCB* dcb) {
    *dcb = DCB{};
    dcb->DCBlength = sizeof(DCB);
    return GetCommState(port, dcb) != FALSE;
}

// RTS follows flow control when asked to, else the level the line holds.
void WriteModemLevels(const ModemLevels& levels, DCB* dcb) {
    dcb->fDtrControl = levels.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    // This reads fRtsControl, so the caller must have set it first, as WriteFormat and MakeRaw do.
    // Under handshake the driver moves RTS itself and levels.rts has no effect.
    if (dcb->fRtsControl != RTS_CONTROL_HANDSHAKE)
        dcb->fRtsControl = levels.rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
}

void WriteFormat(const LineFormat& format, DCB* dcb) {
    dcb->BaudRate = format.baudRate;
    dcb->ByteSize = static_cast<BYTE>(format.dataBits);
    for (const ParityCode& entry : kParityCodes) {
        if (entry.parity == format.parity)
            dcb->Parity = entry.code;
    }
    for (const StopCode& entry : kStopCodes) {
        if (entry.stopBits == format.stopBits)
            dcb->StopBits = entry.code;
    }
    dcb->fParity = format.checkParity;
    dcb->fOutxCtsFlow = format.rtsCts;
    // Without flow control, ENABLE only clears a handshake left by an earlier format, which would
    // keep WriteModemLevels from setting RTS; that call then puts in the held level.
    dcb->fRtsControl = format.rtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb->fOutX = format.xonXoffOutput;
    dcb->fInX = format.xonXoffInput;
}

void ReadFormat(const DCB& dcb, LineFormat* format) {
    *format = LineFormat();
    format->baudRate = dcb.BaudRate;
    format->dataBits = dcb.ByteSize;
    // A code that the table lacks leaves the default parity of LineFormat in place; stop bits
    // below work the same way.
    for (const ParityCode& entry : kParityCodes) {
        if (entry.code == dcb.Parity)
            format->parity = entry.parity;
    }
    for (const StopCode& entry : kStopCodes) {
        if (entry.code == dcb.StopBits)
            format->stopBits = entry.stopBits;
    }
    format->checkParity = dcb.fParity;
    format->rtsCts = dcb.fOutxCtsFlow;
    format->xonXoffOutput = dcb.fOutX;
    format->xonXoffInput = dcb.fInX;
}

// The driver may round a rate or drop a flag without a word; only what reads back counts.
bool FormatMatches(HANDLE port, const LineFormat& wanted) {
    DCB dcb;
    if (!ReadDcb(port, &dcb))
        return false;
    LineFormat actual;
    ReadFormat(dcb, &actual);
    // The subtraction is done in long long so that a rate below the wanted one gives a negative
    // number rather than wrapping.
    const long long rateError = static_cast<long long>(actual.baudRate) - wanted.baudRate;
    // Allows 2 percent either way without dividing: for 115200 wanted, an error of 2304 gives
    // 115200 and passes, while 2305 gives 115250 and fails.
    const bool rateClose = (rateError < 0 ? -rateError : rateError) * 50 <= wanted.baudRate;
    return rateClose && actual.dataBits == wanted.dataBits && actual.parity == wanted.parity &&
           actual.stopBits == wanted.stopBits && actual.checkParity == wanted.checkParity &&
           actual.rtsCts == wanted.rtsCts && actual.xonXoffOutput == wanted.xonXoffOutput &&
           actual.xonXoffInput == wanted.xonXoffInput;
}

}  // namespace

bool SaveComSettings(HANDLE port, SavedComSettings* saved) {
    // On false, saved may be half filled, since the DCB is overwritten before the timeouts are
    // read.
    return ReadDcb(port, &saved->dcb) && GetCommTimeouts(port, &saved->timeouts);
}

bool RestoreComSettings(HANDLE port, const SavedComSettings& saved) {
    DCB dcb = saved.dcb;
    COMMTIMEOUTS timeouts = saved.timeouts;
    const bool stateSet = SetCommState(port, &dcb) != FALSE;
    // The timeouts are set even when the DCB was refused, so one failure does not keep the other
    // half from being put back.
    return SetCommTimeouts(port, &timeouts) && stateSet;
}

bool MakeRaw(HANDLE port, const ModemLevels& levels) {
    DCB dcb;
    if (!ReadDcb(port, &dcb))
        return false;
    dcb.fBinary = TRUE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    WriteModemLevels(levels, &dcb);
    return SetCommState(port, &dcb) != FALSE;
}

bool SetLineTimeouts(HANDLE port) {
    COMMTIMEOUTS timeouts{};
    return SetCommTimeouts(port, &timeouts) != FALSE;
}

Status ApplyFormat(HANDLE port, const LineFormat& format, const ModemLevels& levels) {
    if (!IsValidFormat(format))
        return Status{Error::kBadArgument, 0};
    DCB previous;
    if (!ReadDcb(port, &previous))
        return LastError();
    DCB dcb = previous;
    WriteFormat(format, &dcb);
    WriteModemLevels(levels, &dcb);
    if (SetCommState(port, &dcb) && FormatMatches(port, format))
        return Status{};
    SetCommState(port, &previous);  // leave the port as it was
    return Status{Error::kUnsupportedFormat, 0};
}

Status ReportFormat(HANDLE port, LineFormat* format) {
    DCB dcb;
    if (!ReadDcb(port, &dcb))
        return LastError();
    ReadFormat(dcb, format);
    return Status{};
}

}  // namespace serial_line
