// SPDX-License-Identifier: MIT
// GetCommState and SetCommState: the DCB line format, set and read by the serial line.
#include "platform/win32/comm/src/comm_errors.h"
#include "platform/win32/comm/src/comm_line_format.h"
#include "platform/win32/comm/src/comm_port.h"
#include "platform/win32/api/commapi.h"
#include "platform/win32/trace/trace.h"

BOOL GetCommState(HANDLE handle, LPDCB dcb) {
    auto port = win32::FindTerminalPort(handle);
    if (!port)
        return FALSE;
    if (dcb == nullptr)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    serial_line::LineFormat format;
    if (!win32::Succeeded(port->Line().GetFormat(&format)))
        return FALSE;
    *dcb = win32::FromLineFormat(format);
    return TRUE;
}

// The line takes the rate, the format and the flow control of a DCB; the kernel keeps DTR and
// RTS raised (RTS follows the flow control when that is on). The rest is told on the trace.
static void TraceUnsupportedState(const DCB& dcb) {
    const bool rtsAsTaken =
        dcb.fRtsControl == (dcb.fOutxCtsFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE);
    const struct {
        bool asked;
        const char* what;
    } unsupported[] = {
        {dcb.fBinary == 0, "a line that is not binary is not supported, failing"},
        {dcb.fDtrControl != DTR_CONTROL_ENABLE, "fDtrControl is not supported, DTR stays raised"},
        {!rtsAsTaken, "fRtsControl is not supported, RTS follows the flow control"},
        {dcb.fOutxDsrFlow != 0, "fOutxDsrFlow is not supported, ignoring it"},
        {dcb.fDsrSensitivity != 0, "fDsrSensitivity is not supported, ignoring it"},
        {dcb.fErrorChar != 0, "fErrorChar is not supported, ignoring it"},
        {dcb.fNull != 0, "fNull is not supported, null bytes are kept"},
        {dcb.fAbortOnError != 0, "fAbortOnError is not supported, ignoring it"},
    };
    for (const auto& field : unsupported) {
        if (field.asked)
            win32::TraceFixme("SetCommState", field.what);
    }
}

BOOL SetCommState(HANDLE handle, LPDCB dcb) {
    auto port = win32::FindTerminalPort(handle);
    if (!port)
        return FALSE;
    serial_line::LineFormat format;
    if (dcb != nullptr)
        TraceUnsupportedState(*dcb);
    if (dcb == nullptr || !win32::ToLineFormat(*dcb, &format))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    return win32::Succeeded(port->Line().SetFormat(format));
}
