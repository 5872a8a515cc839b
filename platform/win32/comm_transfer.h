// Moving bytes out through a non-blocking terminal descriptor against a deadline. The one place
// that deals with partial writes, EINTR, a full output queue and the drain that follows.
#ifndef KORVANE_PLATFORM_WIN32_COMM_TRANSFER_H
#define KORVANE_PLATFORM_WIN32_COMM_TRANSFER_H

#include <chrono>
#include <cstdint>

#include "platform/win32/api/windef.h"

namespace win32 {

// The moment a transfer gives up; a deadline that never comes means no limit.
class Deadline {
public:
    static Deadline Never() { return Deadline(); }
    static Deadline AfterMs(std::uint64_t ms);
    // The wait allowed now, for poll: -1 for no limit, 0 once passed, capped at capMs.
    int PollTimeoutMs(int capMs) const;
    bool HasPassed() const;

private:
    bool m_bLimited = false;
    std::chrono::steady_clock::time_point m_when;
};

enum class TransferStatus { kDone, kTimedOut, kAborted, kFailed };

struct TransferResult {
    TransferStatus status = TransferStatus::kDone;
    DWORD count = 0;     // bytes that went out
    int errnoValue = 0;  // the cause of kFailed
};

// Writes all of data, then waits until the driver's output queue is empty. At the deadline the
// bytes still queued are dropped and count tells how many went out. A readable wakeFd aborts.
TransferResult WriteAndDrain(int fd, int wakeFd, const BYTE* data, DWORD length,
                             const Deadline& deadline);

}  // namespace win32

#endif
