// SPDX-License-Identifier: MIT
// WriteFile on a port: the bytes go to the driver, and the write is over once they have left
// it, or at the write deadline of the timeouts.
#include <cstdint>

#include "platform/win32/comm/src/comm_errors.h"
#include "platform/win32/comm/src/comm_port.h"
#include "platform/win32/comm/src/overlapped_record.h"

namespace win32 {
namespace {

serial_line::Deadline WriteDeadline(const COMMTIMEOUTS& timeouts, DWORD length) {
    if (timeouts.WriteTotalTimeoutMultiplier == 0 && timeouts.WriteTotalTimeoutConstant == 0)
        return serial_line::Deadline::Never();
    return serial_line::Deadline::AfterMs(std::uint64_t{timeouts.WriteTotalTimeoutMultiplier} *
                                              length +
                                          timeouts.WriteTotalTimeoutConstant);
}

}  // namespace

BOOL ComPort::Write(const BYTE* data, DWORD count, LPDWORD done, LPOVERLAPPED record) {
    if (record != nullptr && !BeginRecord(*record, "WriteFile"))
        return FALSE;
    const serial_line::Deadline deadline = WriteDeadline(Timeouts(), count);
    std::size_t queued = 0;
    const serial_line::Status status = m_line->WriteQueued(data, count, &queued);
    if (!status.ok())
        return Complete(done, record, TransferError(status), static_cast<DWORD>(queued));
    std::size_t unsent = 0;
    if (queued == count && m_line->QueuedOutput(&unsent).ok() && unsent == 0)
        return Complete(done, record, ERROR_SUCCESS, count);
    return Finish(m_writes, "WriteFile", done, record, static_cast<DWORD>(queued),
                  [this, data, count, deadline](DWORD* sent) {
                      std::size_t more = 0;
                      const serial_line::Status written =
                          m_line->Write(data + *sent, count - *sent, deadline, &more);
                      *sent += static_cast<DWORD>(more);
                      // Past the deadline the write has still succeeded, with what went by then.
                      const bool ok =
                          written.ok() || written.error == serial_line::Error::kTimedOut;
                      return ok ? DWORD{ERROR_SUCCESS} : TransferError(written);
                  });
}

}  // namespace win32
