// SPDX-License-Identifier: MIT
// Reads, waits, writes and queues of an open COM port.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/serial_line/src/errors_windows.h"
#include "platform/serial_line/src/held_read_windows.h"
#include "platform/serial_line/src/line_windows.h"

namespace serial_line {
namespace {

// How often the output queue is looked at while it drains.
constexpr DWORD kDrainPollMs = 2;

// A negative answer from the deadline means no bound, which the Windows waits know as INFINITE.
DWORD TimeoutOf(const Deadline& deadline) {
    const int ms = deadline.PollTimeoutMs(-1);
    return ms < 0 ? INFINITE : static_cast<DWORD>(ms);
}

}  // namespace

// The events belong to the overlapped read and write, so a waiter outside wakes when one of them
// completes. The input event is useful only while a read is under way or bytes are held, which is
// why ReadQueued starts the next read as soon as it has emptied received_.
WaitPoint ComLine::Waitable() const {
    WaitPoint point;
    point.input = readIo_.hEvent;
    point.output = writeIo_.hEvent;
    return point;
}

// A gone device stays gone for this open; waiters learn of it through the input event, which
// stays set from now on, as a dead descriptor keeps reporting POLLHUP.
Status ComLine::MarkIfGone(Status status) {
    // The exchange lets only the first finder of the hang-up set the event. The status passes
    // through unchanged, so a call can be wrapped in this.
    if (status.error == Error::kHungUp && !hungUp_.exchange(true))
        SetEvent(readIo_.hEvent);
    return status;
}

namespace {

// Whether an overlapped call has ended, without waiting: with the bytes it moved, or with
// *failure set when it failed.
bool Ended(HANDLE port, OVERLAPPED* io, DWORD* transferred, Status* failure) {
    *transferred = 0;
    *failure = Status{};
    // FALSE makes this a look and not a wait; a call still running shows up as
    // ERROR_IO_INCOMPLETE, the one failure that means "not yet".
    if (GetOverlappedResult(port, io, transferred, FALSE))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_IO_INCOMPLETE)
        return false;
    *failure = StatusFromIoError(error);
    return true;
}

}  // namespace

// The first byte wakes the read under way, without a timeout to run out first; what the
// driver holds besides is taken at once, in a read it can serve from its queue.
Status ComLine::StartRead() {
    // A dead line gets no new read: ReadFile would reset the input event, which has to stay set
    // after a hang-up.
    if (readUnderWay_ || hungUp_.load(std::memory_order_acquire))
        return Status{};
    // Whatever received_ held is forgotten here, so callers start a read only once it is empty.
    // They also hold readMutex_, which guards the buffer, its two bounds and readUnderWay_.
    receivedStart_ = receivedEnd_ = 0;
    DWORD got = 0;
    // With 10 bytes in the driver's queue this completes at once with 1, and TakeQueued fetches
    // the other 9. With an empty queue it stays pending, and CollectRead picks up its byte later.
    if (!ReadFile(handle_, received_.data(), 1, &got, &readIo_)) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING)
            return StatusFromIoError(error);
        readUnderWay_ = true;
        return Status{};
    }
    receivedEnd_ = got;
    const Status status = TakeQueued();
    // Set even when TakeQueued failed, since the first byte is already in received_ and a waiter
    // on the input event has to learn of it.
    SetEvent(readIo_.hEvent);
    return status;
}

// Success does not mean that bytes arrived: a read still pending gives success too. Callers
// compare receivedStart_ with receivedEnd_ to find out.
Status ComLine::CollectRead() {
    if (!readUnderWay_)
        return Status{};
    DWORD got = 0;
    Status failure;
    if (!Ended(handle_, &readIo_, &got, &failure))
        return Status{};
    // Cleared before the failure is looked at, because the read is over either way and a later
    // StartRead must not take it for pending.
    readUnderWay_ = false;
    if (!failure.ok())
        return failure;
    receivedStart_ = 0;
    receivedEnd_ = got;
    return TakeQueued();
}

// Appends behind receivedEnd_, and runs only when no read is under way, since a pending one would
// still write into received_. It uses queuedIo_, so the state and event of readIo_ are not
// touched.
Status ComLine::TakeQueued() {
    COMSTAT state{};
    DWORD errors = 0;
    if (!ClearCommError(handle_, &errors, &state))
        return StatusFromIoError(GetLastError());
    // Limited to the room left: if received_ had space for 99 more bytes and the driver held 300,
    // 99 would be taken and 201 would stay queued for a later read.
    const DWORD count =
        static_cast<DWORD>(std::min<std::size_t>(state.cbInQue, received_.size() - receivedEnd_));
    if (count == 0)
        return Status{};
    DWORD got = 0;
    const Status status =
        ReadHeldBytes(handle_, &queuedIo_, received_.data() + receivedEnd_, count, &got);
    // Advanced before the status is returned, so bytes that came ahead of a failure are kept.
    receivedEnd_ += got;
    return status;
}

void ComLine::CancelRead() {
    if (readUnderWay_) {
        CancelIoEx(handle_, &readIo_);
        DWORD got = 0;
        // Waits for the cancelled read to end. Until then the driver may still write to received_
        // and readIo_, and reusing them would mix old input with new. If the read had already
        // completed, this returns at once.
        GetOverlappedResult(handle_, &readIo_, &got, TRUE);
        readUnderWay_ = false;
    }
    receivedStart_ = receivedEnd_ = 0;
}

Status ComLine::ReadQueued(void* buffer, std::size_t max, std::size_t* got) {
    *got = 0;
    if (access_ == Access::kWrite)
        return Status{Error::kBadArgument, 0};
    return Guarded([&]() {
        std::lock_guard<std::mutex> lock(readMutex_);
        // Held bytes are handed out before the driver is asked again. With 10 held and room for 4,
        // this call gives 4 and the next one the remaining 6.
        if (receivedStart_ == receivedEnd_) {
            const Status status = CollectRead();
            if (!status.ok())
                return status;
        }
        // The hang-up is told only once received_ is empty, so input that came before it is still
        // delivered.
        if (receivedStart_ == receivedEnd_ && hungUp_.load(std::memory_order_acquire))
            return Status{Error::kHungUp, 0};
        const std::size_t count = std::min(max, receivedEnd_ - receivedStart_);
        std::memcpy(buffer, received_.data() + receivedStart_, count);
        receivedStart_ += count;
        *got = count;
        if (receivedStart_ == receivedEnd_ && !readUnderWay_) {
            // Rearms the input event for the next byte. Should this read complete at once, its
            // bytes wait in received_ with the event set, and the next call returns them.
            const Status status = StartRead();
            // With bytes to hand back, a failure to start the next read is not returned, as the
            // caller would take those bytes for lost.
            if (count == 0)
                return status;
        }
        return Status{};
    });
}

Status ComLine::WaitForInput(int timeoutMs) {
    const Deadline deadline = timeoutMs < 0 ? Deadline::Never() : Deadline::AfterMs(timeoutMs);
    if (access_ == Access::kWrite)
        return Status{Error::kBadArgument, 0};
    return Guarded([&]() {
        for (;;) {
            {
                // The lock covers only the look at the buffer, not the sleep below, so another
                // thread can read or flush while this one waits.
                std::lock_guard<std::mutex> lock(readMutex_);
                Status status = CollectRead();
                if (status.ok() && receivedStart_ == receivedEnd_ && !readUnderWay_)
                    status = StartRead();
                if (!status.ok())
                    return status;
                if (receivedStart_ < receivedEnd_)
                    return Status{};
            }
            const bool hungUp = hungUp_.load(std::memory_order_acquire);
            // A dead line's input event stays set: its waits sleep on the close and the wake.
            HANDLE events[3] = {closeEvent_, wakeEvent_, readIo_.hEvent};
            // The lowest signalled index is the one returned, so the order of the array is a
            // ranking: close, then wake, then input. A hung-up line passes 2 and leaves its input
            // event out; otherwise that event would end each wait at once and the loop would spin.
            const DWORD ready =
                WaitForMultipleObjects(hungUp ? 2 : 3, events, FALSE, TimeoutOf(deadline));
            if (ready == WAIT_OBJECT_0)
                return Status{Error::kAborted, 0};
            if (ready == WAIT_OBJECT_0 + 1)
                return Status{Error::kWoken, 0};
            if (ready == WAIT_TIMEOUT)
                return Status{hungUp ? Error::kHungUp : Error::kTimedOut, 0};
            if (ready == WAIT_FAILED)
                return StatusFromWinError(GetLastError());
            // The read completed: collected at the top.
        }
    });
}

void ComLine::Wake() {
    if (wakeEvent_)
        SetEvent(wakeEvent_);
}

bool ComLine::IsHungUp() {
    if (hungUp_.load(std::memory_order_acquire))
        return true;
    // ClearCommError serves as the probe, since it has to reach the device. Its status is dropped
    // and the flag is read again below. The call also clears the driver's pending error flags.
    Guarded([&]() {
        COMSTAT state{};
        DWORD errors = 0;
        return ClearCommError(handle_, &errors, &state) ? Status{}
                                                        : StatusFromIoError(GetLastError());
    });
    return hungUp_.load(std::memory_order_acquire);
}

// A write that completed short (a driver's own timeout) goes on with the rest.
Status ComLine::CollectWrite(DWORD waitMs) {
    // Success with writeUnderWay_ still true means the write has not ended, so callers must look
    // at the flag as well. A waitMs of 0 only looks.
    while (writeUnderWay_) {
        if (waitMs > 0 && WaitForSingleObject(writeIo_.hEvent, waitMs) != WAIT_OBJECT_0)
            return Status{};
        DWORD done = 0;
        Status failure;
        if (!Ended(handle_, &writeIo_, &done, &failure))
            return Status{};
        writeUnderWay_ = false;
        if (!failure.ok())
            return failure;
        // Of 100 bytes with 60 done, the last 40 move to the front and are written again. The
        // vector may be changed only here, after the write has ended, because the driver reads
        // from it until then.
        sending_.erase(sending_.begin(),
                       sending_.begin() + std::min<std::size_t>(done, sending_.size()));
        if (sending_.empty())
            return Status{};
        if (!WriteFile(handle_, sending_.data(), static_cast<DWORD>(sending_.size()), nullptr,
                       &writeIo_) &&
            GetLastError() != ERROR_IO_PENDING)
            return StatusFromIoError(GetLastError());
        writeUnderWay_ = true;
    }
    return Status{};
}

std::size_t ComLine::CancelWrite() {
    DWORD done = 0;
    if (writeUnderWay_) {
        CancelIoEx(handle_, &writeIo_);
        // Waits until the driver has let go of sending_, which is cleared below, and learns how
        // much went out first: 30 of 100 done leaves 70 unsent.
        GetOverlappedResult(handle_, &writeIo_, &done, TRUE);
        writeUnderWay_ = false;
    }
    const std::size_t unsent = sending_.size() - std::min<std::size_t>(done, sending_.size());
    sending_.clear();
    // With no write under way the line can take bytes again, so whoever waits on the output event
    // is let through.
    SetEvent(writeIo_.hEvent);
    return unsent;
}

// Until the write under way has ended; past the deadline it is cut off, and *unsent tells how
// many of its bytes did not go out. The close ends the wait too, unless it is the close that
// waits.
Status ComLine::WaitForWrite(const Deadline& deadline, bool closeEnds, std::size_t* unsent) {
    *unsent = 0;
    // The write's event comes first, so a write that has completed is collected even when the
    // close is raised too.
    HANDLE events[2] = {writeIo_.hEvent, closeEvent_};
    while (writeUnderWay_) {
        const DWORD ready =
            WaitForMultipleObjects(closeEnds ? 2 : 1, events, FALSE, TimeoutOf(deadline));
        if (ready == WAIT_OBJECT_0) {
            const Status status = CollectWrite(0);
            if (!status.ok())
                return status;
            // CollectWrite may have started another write for the rest of a short one, so the flag
            // is tested again.
            continue;
        }
        *unsent = CancelWrite();
        return Status{ready == WAIT_OBJECT_0 + 1 ? Error::kAborted : Error::kTimedOut, 0};
    }
    return Status{};
}

// Until the driver has sent every byte; Windows tells the queue's length, not when it empties.
Status ComLine::Drain(const Deadline& deadline, bool closeEnds) {
    // A completed WriteFile only says that the driver has the bytes; cbOutQue counts those it has
    // yet to transmit.
    for (;;) {
        COMSTAT state{};
        DWORD errors = 0;
        if (!ClearCommError(handle_, &errors, &state))
            return StatusFromIoError(GetLastError());
        if (state.cbOutQue == 0)
            return Status{};
        // Tested after the queue, so a queue found empty counts as sent even if the deadline has
        // just passed.
        if (deadline.HasPassed())
            return Status{Error::kTimedOut, 0};
        // With no bound this sleeps 2 ms, and with 1 ms left it sleeps 1, so the last look is not
        // late.
        const DWORD wait = std::min(TimeoutOf(deadline), kDrainPollMs);
        if (!closeEnds)
            Sleep(wait);
        else if (WaitForSingleObject(closeEvent_, wait) == WAIT_OBJECT_0)
            return Status{Error::kAborted, 0};
    }
}

// Past the deadline what has not gone out is dropped, not sent later.
Status ComLine::Write(const void* data, std::size_t length, const Deadline& deadline,
                      std::size_t* sent) {
    *sent = 0;
    if (access_ == Access::kRead)
        return Status{Error::kBadArgument, 0};
    return Guarded([&]() {
        std::lock_guard<std::mutex> lock(writeMutex_);
        std::size_t unsent = 0;
        // Both writes share the one deadline. If the earlier one does not finish, the call ends
        // with *sent at 0, as none of the new data was handed over.
        Status status = WaitForWrite(deadline, true, &unsent);  // a queued write goes first
        if (!status.ok())
            return status;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        sending_.assign(bytes, bytes + length);
        if (!WriteFile(handle_, sending_.data(), static_cast<DWORD>(length), nullptr, &writeIo_) &&
            GetLastError() != ERROR_IO_PENDING)
            return StatusFromIoError(GetLastError());
        writeUnderWay_ = true;
        status = WaitForWrite(deadline, true, &unsent);
        if (status.ok())
            status = Drain(deadline, true);
        COMSTAT state{};
        DWORD errors = 0;
        if (status.error == Error::kTimedOut) {
            // The driver's queue has to be read before the purge empties it. Of 100 bytes, 30 cut
            // off by the cancel and 20 left in the queue make 50 unsent, so *sent becomes 50.
            if (ClearCommError(handle_, &errors, &state))
                unsent += state.cbOutQue;
            PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
        }
        *sent = length - std::min(length, unsent);
        return status;
    });
}

// Takes all of the data or none. *sent equal to length means the bytes were copied and handed to
// the driver, not that they have gone out; a later failure comes back from the next call that
// collects the write.
Status ComLine::WriteQueued(const void* data, std::size_t length, std::size_t* sent) {
    *sent = 0;
    if (access_ == Access::kRead)
        return Status{Error::kBadArgument, 0};
    return Guarded([&]() {
        std::lock_guard<std::mutex> lock(writeMutex_);
        const Status status = CollectWrite(0);
        // While an earlier write is under way this returns success with *sent at 0, and the caller
        // tries again once the output event is set.
        if (!status.ok() || writeUnderWay_ || length == 0)
            return status;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The copy lets the caller reuse its buffer at once, while the overlapped write goes on
        // reading from sending_.
        sending_.assign(bytes, bytes + length);
        if (!WriteFile(handle_, sending_.data(), static_cast<DWORD>(length), nullptr, &writeIo_) &&
            GetLastError() != ERROR_IO_PENDING)
            return StatusFromIoError(GetLastError());
        writeUnderWay_ = true;
        *sent = length;
        return Status{};
    });
}

// Adds what the driver holds to what was already fetched: 3 in its queue and 10 in received_ with
// 4 handed out make 9.
Status ComLine::QueuedInput(std::size_t* bytes) {
    *bytes = 0;
    return Guarded([&]() {
        std::lock_guard<std::mutex> lock(readMutex_);
        const Status status = CollectRead();
        COMSTAT state{};
        DWORD errors = 0;
        if (!status.ok() || !ClearCommError(handle_, &errors, &state))
            return status.ok() ? StatusFromIoError(GetLastError()) : status;
        *bytes = state.cbInQue + (receivedEnd_ - receivedStart_);
        return Status{};
    });
}

Status ComLine::QueuedOutput(std::size_t* bytes) {
    *bytes = 0;
    return Guarded([&]() {
        std::lock_guard<std::mutex> lock(writeMutex_);
        // Also moves a short write along, as CollectWrite sends the rest.
        const Status status = CollectWrite(0);
        COMSTAT state{};
        DWORD errors = 0;
        if (!status.ok() || !ClearCommError(handle_, &errors, &state))
            return status.ok() ? StatusFromIoError(GetLastError()) : status;
        *bytes = std::max<std::size_t>(state.cbOutQue, writeUnderWay_ ? sending_.size() : 0);
        return Status{};
    });
}

Status ComLine::FlushInput() {
    return Guarded([&]() {
        std::lock_guard<std::mutex> lock(readMutex_);
        // The pending read goes first, so that it cannot take in a byte from before the flush;
        // this also drops the bytes held in received_.
        CancelRead();
        if (!PurgeComm(handle_, PURGE_RXCLEAR))
            return StatusFromIoError(GetLastError());
        // A new read is needed for the input event to announce later bytes. A write-only line has
        // none to start.
        return access_ == Access::kWrite ? Status{} : StartRead();
    });
}

}  // namespace serial_line
