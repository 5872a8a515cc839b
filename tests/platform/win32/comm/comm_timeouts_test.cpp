// SPDX-License-Identifier: MIT
// ReadFile under the read timeouts as Windows documents them, and overlapped records as Windows
// keeps them: a read that has to wait is pending (ERROR_IO_PENDING) and completes its record and
// event later; an event that is not one fails the call.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win32/api/commapi.h"
#include "tests/support/pty_pair.h"

namespace {

using serial_test::PtyPair;
using Clock = std::chrono::steady_clock;

constexpr int kPort = 8;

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
    // Starts a read of `count` bytes; the bytes it took and how it ended.
    struct Outcome {
        BOOL finished;  // ReadFile's own result
        DWORD error;    // GetLastError after it, when it did not finish
        DWORD bytes;
        std::chrono::milliseconds took;
    };
    Outcome Read(DWORD count) {
        m_buffer.assign(count, 0);
        const auto start = Clock::now();
        DWORD got = 0;
        Outcome outcome{ReadFile(m_handle, m_buffer.data(), count, &got, &m_record), 0, got, {}};
        if (!outcome.finished) {
            outcome.error = GetLastError();
            if (outcome.error == ERROR_IO_PENDING)
                GetOverlappedResult(m_handle, &m_record, &outcome.bytes, TRUE);
        }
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

// Sends bytes from the device side after a while, on a thread of its own.
class LateBytes {
public:
    LateBytes(PtyPair& pty, int afterMs, std::vector<BYTE> bytes)
        : m_thread([&pty, afterMs, bytes] {
              std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
              pty.Send(bytes);
          }) {}
    ~LateBytes() { m_thread.join(); }

private:
    std::thread m_thread;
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
    const auto start = Clock::now();
    for (int i = 0; i < 50; ++i) {
        const Port::Outcome outcome = port.Read(16);
        ASSERT_TRUE(outcome.finished);
        ASSERT_EQ(outcome.bytes, 0u);
    }
    // Fifty reads that each waited a little for a byte would take hundreds of milliseconds.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
    ASSERT_TRUE(port.Pty().Send({1, 2, 3}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Port::Outcome outcome = port.Read(16);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(port.Received(outcome.bytes), (std::vector<BYTE>{1, 2, 3}));
}

// MAXDWORD, MAXDWORD, n: what has arrived comes at once; with nothing there the read is pending
// until the first byte, and returns with it, or until n ms have passed, with nothing.
TEST(CommTimeouts, MaxdwordMaxdwordWaitsForTheFirstByteOnly) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(MAXDWORD, MAXDWORD, 2000));
    {
        LateBytes late(port.Pty(), 100, {0x46});
        const Port::Outcome outcome = port.Read(1024);
        EXPECT_FALSE(outcome.finished);
        EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_IO_PENDING));
        EXPECT_EQ(port.Received(outcome.bytes), std::vector<BYTE>{0x46});
        EXPECT_GE(outcome.took, std::chrono::milliseconds(50));
        EXPECT_LT(outcome.took, std::chrono::milliseconds(1500)) << "it waited for more bytes";
    }
    ASSERT_TRUE(port.Pty().Send({5, 6}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Port::Outcome queued = port.Read(1024);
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
    ASSERT_TRUE(port.Pty().Send({1, 2}));
    LateBytes late(port.Pty(), 100, {3, 4});
    const Port::Outcome outcome = port.Read(4);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_EQ(port.Received(outcome.bytes), (std::vector<BYTE>{1, 2, 3, 4}));
}

// A total timeout ends the read with the bytes that came; it is a success, not an error.
TEST(CommTimeouts, TotalTimeoutEndsTheReadWithWhatCame) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(0, 0, 150));
    ASSERT_TRUE(port.Pty().Send({9}));
    const Port::Outcome outcome = port.Read(4);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_EQ(port.Received(outcome.bytes), std::vector<BYTE>{9});
    EXPECT_GE(outcome.took, std::chrono::milliseconds(140));
}

// The interval timeout starts with the first byte: a pause longer than it ends the read.
TEST(CommTimeouts, IntervalTimeoutEndsTheReadAtAPauseAfterTheFirstByte) {
    Port port;
    ASSERT_TRUE(port.SetReadTimeouts(50, 0, 0));
    LateBytes first(port.Pty(), 100, {1});
    const Port::Outcome outcome = port.Read(8);
    EXPECT_EQ(port.Received(outcome.bytes), std::vector<BYTE>{1});
    EXPECT_GE(outcome.took, std::chrono::milliseconds(90)) << "it did not wait for the first byte";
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
