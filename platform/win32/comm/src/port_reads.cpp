// SPDX-License-Identifier: MIT
// ReadFile on a port: the bytes that have arrived, then, as the timeouts say, a wait for more.
#include <algorithm>
#include <chrono>

#include "platform/win32/comm/src/comm_errors.h"
#include "platform/win32/comm/src/comm_port.h"
#include "platform/win32/comm/src/overlapped_record.h"

namespace win32 {
namespace {

using Clock = std::chrono::steady_clock;
using serial_line::Error;

bool EndsTheTransfer(Error error) {
    return error == Error::kAborted || error == Error::kClosed;
}

bool IsOver(const ReadRule& rule, DWORD got, DWORD count) {
    return got == count || rule.returnsAtOnce || (rule.endsWithFirstBytes && got > 0);
}

// How long the read may wait now for its next byte: -1 for no limit, 0 when its time is up.
int WaitAllowedMs(const ReadRule& rule, DWORD got, Clock::time_point lastByte) {
    int waitMs = rule.total.PollTimeoutMs(-1);
    if (rule.intervalMs == 0 || got == 0)
        return waitMs;
    const auto left = std::chrono::milliseconds(rule.intervalMs) - (Clock::now() - lastByte);
    const int intervalLeft = static_cast<int>(
        std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    return waitMs < 0 ? intervalLeft : std::min(waitMs, intervalLeft);
}

}  // namespace

bool ComPort::TakeQueued(const ReadRule& rule, BYTE* buffer, DWORD count, DWORD* got,
                         serial_line::Status* status) {
    std::size_t taken = 0;
    *status = m_line->ReadQueued(buffer + *got, count - *got, &taken);
    *got += static_cast<DWORD>(taken);
    if (EndsTheTransfer(status->error))
        return true;
    // A line that hung up has nothing more to give; the wait below tells when to stop asking.
    if (status->error == Error::kHungUp)
        *status = serial_line::Status{};
    return !status->ok() || IsOver(rule, *got, count);
}

serial_line::Status ComPort::WaitAndTake(const ReadRule& rule, BYTE* buffer, DWORD count,
                                         DWORD* got) {
    Clock::time_point lastByte = Clock::now();
    serial_line::Status status;
    for (;;) {
        const int waitMs = WaitAllowedMs(rule, *got, lastByte);
        if (waitMs == 0)
            return serial_line::Status{};  // a timeout ends the read with what came
        const serial_line::Status waited = m_line->WaitForInput(waitMs);
        if (EndsTheTransfer(waited.error))
            return waited;
        if (waited.error == Error::kHungUp)
            return serial_line::Status{};
        const DWORD before = *got;
        if (TakeQueued(rule, buffer, count, got, &status))
            return status;
        if (*got > before)
            lastByte = Clock::now();
    }
}

BOOL ComPort::Read(BYTE* buffer, DWORD count, LPDWORD done, LPOVERLAPPED record) {
    if (record != nullptr && !BeginRecord(*record, "ReadFile"))
        return FALSE;
    const ReadRule rule = ReadRuleFor(Timeouts(), count);
    DWORD got = 0;
    serial_line::Status status;
    if (TakeQueued(rule, buffer, count, &got, &status))
        return Complete(done, record, TransferError(status), got);
    return Finish(m_reads, "ReadFile", done, record, got,
                  [this, rule, buffer, count](DWORD* taken) {
                      const serial_line::Status waited = WaitAndTake(rule, buffer, count, taken);
                      return TransferError(waited);
                  });
}

}  // namespace win32
