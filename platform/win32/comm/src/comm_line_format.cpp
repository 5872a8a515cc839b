// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/comm_line_format.h"

namespace win32 {
namespace {

using serial_line::Parity;
using serial_line::StopBits;

// Indexed by the DCB codes: NOPARITY ... SPACEPARITY and ONESTOPBIT ... TWOSTOPBITS.
constexpr Parity kParities[] = {Parity::kNone, Parity::kOdd, Parity::kEven, Parity::kMark,
                                Parity::kSpace};
constexpr StopBits kStopBits[] = {StopBits::kOne, StopBits::kOneAndHalf, StopBits::kTwo};

// The reverse of indexing a table: the position found is the DCB code, so kEven gives 2.
// Reordering a table therefore changes both directions of the conversion. A value that is not in
// the table gives 0, which reads as NOPARITY or ONESTOPBIT.
template <class T, size_t N>
BYTE CodeOf(const T (&table)[N], T value) {
    for (size_t code = 0; code < N; ++code) {
        if (table[code] == value)
            return static_cast<BYTE>(code);
    }
    return 0;
}

}  // namespace

bool ToLineFormat(const DCB& dcb, serial_line::LineFormat* format) {
    // These bounds keep the two table lookups below in range: SPACEPARITY is 4, the last of five
    // entries. A refused record leaves the format untouched.
    if (dcb.fBinary == 0 || dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS)
        return false;
    format->baudRate = dcb.BaudRate;
    format->dataBits = dcb.ByteSize;
    format->parity = kParities[dcb.Parity];
    format->stopBits = kStopBits[dcb.StopBits];
    // DTR and RTS control and the XON and XOFF characters are not read from the record, so
    // converting it there and back yields the fixed choices of FromLineFormat.
    format->checkParity = dcb.fParity != 0;
    format->rtsCts = dcb.fOutxCtsFlow != 0;
    format->xonXoffOutput = dcb.fOutX != 0;
    format->xonXoffInput = dcb.fInX != 0;
    return true;
}

DCB FromLineFormat(const serial_line::LineFormat& format) {
    // Zeroed first, so that every field not set below reads as 0.
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = format.baudRate;
    dcb.ByteSize = static_cast<BYTE>(format.dataBits);
    dcb.Parity = CodeOf(kParities, format.parity);
    dcb.StopBits = CodeOf(kStopBits, format.stopBits);
    dcb.fBinary = 1;
    dcb.fParity = format.checkParity;
    dcb.fOutxCtsFlow = format.rtsCts;
    dcb.fOutX = format.xonXoffOutput;
    dcb.fInX = format.xonXoffInput;
    // The kernel raises DTR and RTS at the open; RTS follows the flow control when that is on.
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = format.rtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fTXContinueOnXoff = 1;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return dcb;
}

}  // namespace win32
