// SPDX-License-Identifier: MIT
// ReadFile under the read timeouts as Windows documents them, and overlapped records as Windows
// keeps them: a read that has to wait is pending (ERROR_IO_PENDING) and completes its record and
// event later; an event that is not one fails the call.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/win32/api/commapi.h"
#include "tests/platform/win32/comm/comm_queue.h"
#include "tests/support/pty_pair.h"

namespace {

using serial_test::PtyPair;
using serial_test::WaitForQueued;
using Clock = std::chrono::steady_clock;

constexpr int kPort = 8;
// Far longer than any read here takes: a read still pending then never ends.
constexpr DWORD kGiveUpMs = 10000;

// The times this thread has gone to sleep in the kernel: a call that waited, however briefly,
// adds one.
long ThreadSleeps() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// An overlapped port on a fresh pty, closed at the end of the test.
class Port {
public:
    Port() : m_pty(kPort) {
        m_handle = CreateFileA("COM8", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
        std::memset(&m_record, 0, sizeof m_record);
        m_record.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~Port() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        CloseHandle(m_record.hEvent);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    HANDLE Get() const { return m_handle; }
    PtyPair& Pty() { return m_pty; }
    OVERLAPPED& Record() { return m_record; }
    BOOL SetReadTimeouts(DWORD interval, DWORD multiplier, DWORD constant) {
        COMMTIMEOUTS timeouts{interval, multiplier, constant, 0, 0};
        return SetCommTimeouts(m_handle, &timeouts);
    }
    // The device sends bytes, and they are in the port's queue when it returns.
    bool Deliver(const std::vector<BYTE>& bytes) {
        COMSTAT status{};
        DWORD errors = 0;
        return ClearCommError(m_handle, &errors, &status) && m_pty.Send(bytes) &&
               WaitForQueued(m_handle, status.cbInQue + static_cast<DWORD>(bytes.size()));
    }

    // How a read went: ReadFile's own result, GetLastError after it when it did not finish,
    // and once it ended, the bytes it took.
    struct Outcome {
        BOOL finished;
        DWORD error;
        DWORD bytes;
        std::chrono::milliseconds took;
    };
    // Starts a read of `count` bytes and leaves it to go on.
    Outcome Start(DWORD count) {
        m_buffer.assign(count, 0);
        DWORD got = 0;
        Outcome outcome{ReadFile(m_handle, m_buffer.data(), count, &got, &m_record), 0, got, {}};
        if (!outcome.finished)
            outcome.error = GetLastError();
        return outcome;
    }
    bool StillPending() const { return WaitForSingleObject(m_record.hEvent, 0) == WAIT_TIMEOUT; }
    // Waits at most `limitMs` for a started read to end; false when it was still pending.
    bool End(Outcome* outcome, DWORD limitMs) {
        if (outcome->finished || outcome->error != ERROR_IO_PENDING)
            return true;
        if (WaitForSingleObject(m_record.hEvent, limitMs) != WAIT_OBJECT_0)
            return false;
        GetOverlappedResult(m_handle, &m_record, &outcome->bytes, FALSE);
        return true;
    }
    // A read of `count` bytes from its start to its end.
    Outcome Read(DWORD count) {
        const auto start = Clock::now();
        Outcome outcome = Start(count);
        EXPECT_TRUE(End(&outcome, kGiveUpMs)) << "the read never ended";
        outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        return outcome;
    }
    std::vector<BYTE> Received(DWORD bytes) const {
        return std::vector<BYTE>(m_buffer.begin(), m_buffer.begin() + bytes);
    }

private:
    PtyPair m_pty;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    OVERLAPPED m_record;
    std::vector<BYTE> m_buffer;
};

}  // namespace

TEST(CommTimeouts, EveryDocumentedReadModeIsTaken) {
    Port port;
    ASSERT_NE(port.Get(), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(port.SetReadTimeouts(MAXDWORD, 0, 0));
    EXPECT_TRUE(port.SetReadTimeouts(MAXDWORD, MAXDWORD, 100));
    EXPECT_TRUE(port.SetReadTimeouts(20, 10, 100));
    EXPECT_TRUE(port.SetReadTimeouts(0, 0, 0));
}

// MAXDWORD, 0, 0: a read returns at once with what has arrived, nothing included. A loop of such
// reads on a quiet line spins, as on Windows; waiting is the caller's business.
TEST(CommTimeouts, MaxdwordZeroZeroReturnsAtOnceEvenWithNothingQueued) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(MAXDWORD, 0, 0));
    const long sleepsBefore = ThreadSleeps();
    for (int i = 0; i < 50; ++i) {
        const Port::Outcome outcome = port.Start(16);
        ASSERT_TRUE(outcome.finished);
        ASSERT_EQ(outcome.bytes, 0u);
    }
    EXPECT_EQ(ThreadSleeps(), sleepsBefore) << "a read waited for a byte";
    ASSERT_TRUE(port.Deliver({1, 2, 3}));
    const Port::Outcome outcome = port.Start(16);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(port.Received(outcome.bytes), (std::vector<BYTE>{1, 2, 3}));
}

// MAXDWORD, MAXDWORD, n: what has arrived comes at once; with nothing there the read is pending
// until the first byte, and returns with it, or until n ms have passed, with nothing.
TEST(CommTimeouts, MaxdwordMaxdwordWaitsForTheFirstByteOnly) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(MAXDWORD, MAXDWORD, kGiveUpMs));
    Port::Outcome first = port.Start(1024);
    ASSERT_FALSE(first.finished);
    ASSERT_EQ(first.error, static_cast<DWORD>(ERROR_IO_PENDING)) << "nothing has come yet";
    EXPECT_TRUE(port.StillPending());
    ASSERT_TRUE(port.Pty().Send({0x46}));
    ASSERT_TRUE(port.End(&first, kGiveUpMs / 2)) << "it waited for more bytes";
    EXPECT_EQ(port.Received(first.bytes), std::vector<BYTE>{0x46});

    ASSERT_TRUE(port.Deliver({5, 6}));
    const Port::Outcome queued = port.Start(1024);
    EXPECT_TRUE(queued.finished) << "bytes already there come at once";
    EXPECT_EQ(port.Received(queued.bytes), (std::vector<BYTE>{5, 6}));

    ASSERT_TRUE(port.SetReadTimeouts(MAXDWORD, MAXDWORD, 100));
    const Port::Outcome quiet = port.Read(1024);
    EXPECT_EQ(quiet.error, static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_EQ(quiet.bytes, 0u);
    EXPECT_GE(quiet.took, std::chrono::milliseconds(90));
}

// 0, 0, 0: no timeouts; a read waits until it has every byte asked for.
TEST(CommTimeouts, NoTimeoutsWaitsForEveryByteAskedFor) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(0, 0, 0));
    ASSERT_TRUE(port.Deliver({1, 2}));
    Port::Outcome outcome = port.Start(4);
    ASSERT_EQ(outcome.error, static_cast<DWORD>(ERROR_IO_PENDING)) << "two of four bytes ended it";
    EXPECT_TRUE(port.StillPending());
    ASSERT_TRUE(port.Pty().Send({3, 4}));
    ASSERT_TRUE(port.End(&outcome, kGiveUpMs));
    EXPECT_EQ(port.Received(outcome.bytes), (std::vector<BYTE>{1, 2, 3, 4}));
}

// A total timeout ends the read with the bytes that came; it is a success, not an error.
TEST(CommTimeouts, TotalTimeoutEndsTheReadWithWhatCame) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(0, 0, 150));
    ASSERT_TRUE(port.Deliver({9}));
    const Port::Outcome outcome = port.Read(4);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_EQ(port.Received(outcome.bytes), std::vector<BYTE>{9});
    EXPECT_GE(outcome.took, std::chrono::milliseconds(140));
}

// The interval timeout starts with the first byte: no number of intervals ends a read that has
// none, and a pause longer than one after it does.
TEST(CommTimeouts, IntervalTimeoutEndsTheReadAtAPauseAfterTheFirstByte) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(50, 0, 0));
    Port::Outcome outcome = port.Start(8);
    ASSERT_EQ(outcome.error, static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_EQ(WaitForSingleObject(port.Record().hEvent, 4 * 50), static_cast<DWORD>(WAIT_TIMEOUT))
        << "it did not wait for the first byte";
    ASSERT_TRUE(port.Pty().Send({1}));
    ASSERT_TRUE(port.End(&outcome, kGiveUpMs)) << "the pause after the first byte ended nothing";
    EXPECT_EQ(port.Received(outcome.bytes), std::vector<BYTE>{1});
}

// A pending read can be asked about without waiting, and its event is reset when it starts.
TEST(Overlapped, APendingReadIsIncompleteUntilItsEventIsSet) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(MAXDWORD, MAXDWORD, 5000));
    ASSERT_TRUE(SetEvent(port.Record().hEvent));
    BYTE buffer[8];
    DWORD got = 0;
    ASSERT_FALSE(ReadFile(port.Get(), buffer, sizeof buffer, &got, &port.Record()));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_EQ(WaitForSingleObject(port.Record().hEvent, 0), WAIT_TIMEOUT) << "not reset";
    EXPECT_FALSE(GetOverlappedResult(port.Get(), &port.Record(), &got, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
    ASSERT_TRUE(port.Pty().Send({0x7F}));
    EXPECT_EQ(WaitForSingleObject(port.Record().hEvent, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(port.Get(), &port.Record(), &got, FALSE));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buffer[0], 0x7F);
}

// Closing the port ends a pending read: it completes as aborted and sets its event.
TEST(Overlapped, CloseEndsAPendingRead) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(0, 0, 0));
    BYTE buffer[8];
    DWORD got = 0;
    ASSERT_FALSE(ReadFile(port.Get(), buffer, sizeof buffer, &got, &port.Record()));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    const HANDLE handle = port.Get();
    ASSERT_TRUE(CloseHandle(handle));
    EXPECT_EQ(WaitForSingleObject(port.Record().hEvent, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(GetOverlappedResult(handle, &port.Record(), &got, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(got, 0u);
}

// An event handle that is not one (a record never zeroed) fails the transfer at once.
TEST(Overlapped, ARecordWhoseEventIsNoEventFailsTheTransfer) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(MAXDWORD, 0, 0));
    OVERLAPPED garbage;
    std::memset(&garbage, 0xA5, sizeof garbage);
    BYTE byte = 0x7F;
    DWORD count = 0;
    EXPECT_FALSE(ReadFile(port.Get(), &byte, 1, &count, &garbage));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    std::memset(&garbage, 0xA5, sizeof garbage);
    EXPECT_FALSE(WriteFile(port.Get(), &byte, 1, &count, &garbage));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(port.Pty().Receive(1, 100).empty()) << "the byte went out anyway";
}
