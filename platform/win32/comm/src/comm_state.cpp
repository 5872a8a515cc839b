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

BOOL SetCommState(HANDLE handle, LPDCB dcb) {
    auto port = win32::FindTerminalPort(handle);
    if (!port)
        return FALSE;
    serial_line::LineFormat format;
    if (dcb != nullptr && dcb->fBinary == 0)
        win32::TraceFixme("SetCommState", "a line that is not binary is not supported, failing");
    if (dcb == nullptr || !win32::ToLineFormat(*dcb, &format))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    return win32::Succeeded(port->Line().SetFormat(format));
}
