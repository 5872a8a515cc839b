// SPDX-License-Identifier: MIT
// The serial line on pseudo-terminals: open and its refusals, the settings put back at close,
// reads, waits and their wake-ups, writes, hang-ups and modem lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial_line/line.h"
#include "tests/support/pty_pair.h"
#include "tests/support/thread_state.h"

namespace {

using serial_line::Error;
using serial_line::Line;
using serial_line::Status;
using serial_test::PtyPair;
using serial_test::TempDir;
using Clock = std::chrono::steady_clock;

std::unique_ptr<Line> OpenLine(const std::string& path) {
    Status status;
    auto line = Line::Open(path, &status);
    EXPECT_TRUE(status.ok()) << path << ": " << serial_line::StatusText(status);
    return line;
}

std::vector<BYTE> ReadAll(Line& line, size_t count) {
    std::vector<BYTE> bytes;
    while (bytes.size() < count && line.WaitForInput(5000).ok()) {
        BYTE buffer[512];
        size_t got = 0;
        if (!line.ReadQueued(buffer, sizeof buffer, &got).ok())
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(SerialLineOpenTest, RefusalsHaveTheirCodes) {
    PtyPair held(7);
    auto holder = OpenLine(held.SlavePath());
    PtyPair flagged(8);
    const int other = open(flagged.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    TempDir dir;
    const struct {
        const char* what;
        std::string path;
        Error error;
    } cases[] = {
        {"absent", dir.File("absent"), Error::kNotFound},
        {"not a tty", "/dev/null", Error::kNotATerminal},
        {"held by another line", held.SlavePath(), Error::kBusy},
        {"exclusive flag of another program", flagged.SlavePath(), Error::kBusy},
        {"a directory", dir.Path(), Error::kIo},
    };
    for (const auto& c : cases) {
        Status status;
        EXPECT_EQ(Line::Open(c.path, &status), nullptr) << c.what;
        EXPECT_EQ(status.error, c.error) << c.what << ": " << serial_line::StatusText(status);
    }
    int exclusive = 0;
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1) << "the other program keeps its hold";
    ioctl(other, TIOCNXCL);
    close(other);
}

// A terminal set up by hand (9600 baud, line editing, echo, CR/LF translation) is raw while the
// line has it and back as it was afterwards, free for the next opener.
TEST(SerialLineOpenTest, CloseRestoresTheSettingsOfBeforeTheOpen) {
    PtyPair pty(7);
    termios cooked = pty.SlaveSettings();
    cfsetispeed(&cooked, B9600);
    cfsetospeed(&cooked, B9600);
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(tcsetattr(pty.MasterFd(), TCSANOW, &cooked), 0);
    const termios before = pty.SlaveSettings();

    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(pty.SlaveSettings().c_lflag & (ICANON | ECHO), 0u);
    serial_line::LineFormat format;
    format.baudRate = 256000;  // a rate without a termios constant must come back too
    ASSERT_TRUE(line->SetFormat(format).ok());
    EXPECT_TRUE(line->Close().ok());

    const termios after = pty.SlaveSettings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600));
    int exclusive = 1;
    ASSERT_EQ(ioctl(pty.MasterFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_NE(OpenLine(pty.SlavePath()), nullptr) << "free again";
}

TEST(SerialLineTransferTest, BytesCrossBothWaysAndReadsNeverWait) {
    PtyPair pty(7);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    BYTE buffer[16];
    size_t got = 99;
    EXPECT_TRUE(line->ReadQueued(buffer, sizeof buffer, &got).ok());
    EXPECT_EQ(got, 0u);

    const std::vector<BYTE> bytes = serial_test::AllByteValues();
    size_t sent = 0;
    EXPECT_TRUE(
        line->Write(bytes.data(), bytes.size(), serial_line::Deadline::AfterMs(5000), &sent).ok());
    EXPECT_EQ(sent, bytes.size());
    EXPECT_EQ(pty.Receive(bytes.size()), bytes);

    ASSERT_TRUE(pty.Send(bytes));
    EXPECT_EQ(ReadAll(*line, bytes.size()), bytes);
}

// Nobody reads the other end, so the output never drains: the deadline ends the write.
TEST(SerialLineTransferTest, WriteStopsAtItsDeadline) {
    PtyPair pty(7);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    const std::vector<BYTE> lots(1 << 20, 0x42);
    size_t sent = 0;
    const Status status =
        line->Write(lots.data(), lots.size(), serial_line::Deadline::AfterMs(50), &sent);
    EXPECT_EQ(status.error, Error::kTimedOut);
    EXPECT_LT(sent, lots.size());
}

// Nobody reads the other end: queued writes take what fits, then nothing, and never wait; the
// bytes they took all go out once the other end reads; a hung-up line says so.
TEST(SerialLineTransferTest, QueuedWritesTakeWhatFitsAndNeverWait) {
    PtyPair pty(7);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    const std::vector<BYTE> chunk(4096, 0x42);
    size_t taken = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 1000; ++i) {
        size_t sent = 99;
        ASSERT_TRUE(line->WriteQueued(chunk.data(), chunk.size(), &sent).ok());
        taken += sent;
        if (sent == 0)
            break;
    }
    EXPECT_LT(MsSince(start), 2000.0) << "no write waited for room";
    ASSERT_GT(taken, 0u);
    ASSERT_LT(taken, 1000 * chunk.size()) << "the queue filled up at some point";
    EXPECT_EQ(pty.Receive(taken).size(), taken);
    pty.CloseMaster();
    size_t sent = 99;
    EXPECT_EQ(line->WriteQueued(chunk.data(), 1, &sent).error, Error::kHungUp);
    EXPECT_EQ(sent, 0u);
    EXPECT_TRUE(line->IsHungUp());
}

TEST(SerialLineWaitTest, EachWayAWaitEnds) {
    const struct {
        const char* what;
        Error error;
    } cases[] = {
        {"a byte arrives", Error::kNone},
        {"another thread wakes it", Error::kWoken},
        {"another thread closes the line", Error::kAborted},
        {"the device goes away", Error::kHungUp},
    };
    for (const auto& c : cases) {
        PtyPair pty(7);
        auto line = OpenLine(pty.SlavePath());
        ASSERT_NE(line, nullptr);
        const pid_t waiter = gettid();
        std::atomic<bool> waiting{false};
        std::thread other([&] {
            // Done even when the wait was never seen, so that it ends; the case fails then.
            waiting = testsupport::WaitUntilAsleepIn(waiter, "poll");
            if (c.error == Error::kNone)
                pty.Send({0x55});
            if (c.error == Error::kWoken)
                line->Wake();
            if (c.error == Error::kAborted)
                line->Close();
            if (c.error == Error::kHungUp)
                pty.CloseMaster();
        });
        // Far beyond what any of them takes: a wait none of them ends fails, not hangs.
        EXPECT_EQ(line->WaitForInput(10000).error, c.error) << c.what;
        other.join();
        EXPECT_TRUE(waiting) << c.what << ": the wait was never reached";
    }
}

TEST(SerialLineWaitTest, BoundEndsAWaitAndAWakeIsKeptForTheNextWait) {
    PtyPair pty(7);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->WaitForInput(10).error, Error::kTimedOut);
    line->Wake();
    EXPECT_EQ(line->WaitForInput(5000).error, Error::kWoken);
    EXPECT_EQ(line->WaitForInput(0).error, Error::kTimedOut) << "a wake ends one wait";
    ASSERT_TRUE(pty.Send({1}));
    EXPECT_TRUE(line->WaitForInput(5000).ok());
    EXPECT_TRUE(line->WaitForInput(0).ok()) << "queued input ends a wait at once";
}

// Input that another reader of the terminal takes after the line was told of it (an opener from
// before the line's exclusive flag, or root, which the flag lets in): the read gives nothing at
// once, and the next wait lasts its bound, not until more input comes.
TEST(SerialLineWaitTest, InputAnotherReaderTookEndsNoCallPastItsBound) {
    PtyPair pty(7);
    const int other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0) << std::strerror(errno);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(pty.Send(std::vector<BYTE>(64, 0x55)));
    ASSERT_TRUE(line->WaitForInput(5000).ok());
    size_t taken = 0;  // all of it, however the pty hands it over
    for (pollfd ready{other, POLLIN, 0}; taken < 64 && poll(&ready, 1, 5000) > 0;) {
        char bytes[64];
        const ssize_t n = read(other, bytes, sizeof bytes);
        taken += n > 0 ? static_cast<size_t>(n) : 0;
    }
    ASSERT_EQ(taken, 64u);

    BYTE buffer[64];
    size_t got = 99;
    auto start = Clock::now();
    EXPECT_TRUE(line->ReadQueued(buffer, sizeof buffer, &got).ok());
    EXPECT_EQ(got, 0u);
    EXPECT_LT(MsSince(start), 1000.0);
    start = Clock::now();
    EXPECT_EQ(line->WaitForInput(100).error, Error::kTimedOut);
    EXPECT_LT(MsSince(start), 1000.0);
    close(other);
}

// A dead line reports POLLHUP for ever. Its first wait says so at once; later ones sleep their
// bound, so a loop around them does not spin. Reads give nothing and writes fail.
TEST(SerialLineWaitTest, HungUpLineIsReportedOnceAtOnceThenWaitsOutItsBound) {
    PtyPair pty(7);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsHungUp());
    pty.CloseMaster();
    EXPECT_EQ(line->WaitForInput(-1).error, Error::kHungUp);
    EXPECT_TRUE(line->IsHungUp());

    const auto start = Clock::now();
    EXPECT_EQ(line->WaitForInput(100).error, Error::kHungUp);
    EXPECT_GE(MsSince(start), 90.0);

    BYTE buffer[8];
    size_t got = 99;
    line->ReadQueued(buffer, sizeof buffer, &got);
    EXPECT_EQ(got, 0u);
    size_t sent = 99;
    EXPECT_EQ(line->Write(buffer, 8, serial_line::Deadline::AfterMs(1000), &sent).error,
              Error::kHungUp);
    EXPECT_EQ(sent, 0u);
    std::thread closer([&] { line->Close(); });
    closer.join();
}

TEST(SerialLineCloseTest, CallsAfterTheCloseFailAsClosed) {
    PtyPair pty(7);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->Close().ok());
    EXPECT_TRUE(line->Close().ok()) << "a second close does nothing";
    BYTE byte = 0;
    size_t count = 0;
    EXPECT_EQ(line->ReadQueued(&byte, 1, &count).error, Error::kClosed);
    EXPECT_EQ(line->Write(&byte, 1, serial_line::Deadline::Never(), &count).error, Error::kClosed);
    EXPECT_EQ(line->WaitForInput(-1).error, Error::kClosed);
    EXPECT_EQ(line->SetDtr(true).error, Error::kClosed);
}

// Two threads close at once while a third waits: each close returns only once the device is
// back as it was, and the wait ends.
TEST(SerialLineCloseTest, EveryCloseReturnsOnceTheDeviceIsPutBack) {
    PtyPair pty(7);
    termios cooked = pty.SlaveSettings();
    cooked.c_lflag |= ICANON;
    ASSERT_EQ(tcsetattr(pty.MasterFd(), TCSANOW, &cooked), 0);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    Status waited;
    std::thread waiter([&] { waited = line->WaitForInput(-1); });
    bool putBack[2] = {false, false};
    std::thread closers[2];
    for (int i = 0; i < 2; ++i) {
        closers[i] = std::thread([&, i] {
            line->Close();
            putBack[i] = (pty.SlaveSettings().c_lflag & ICANON) != 0;
        });
    }
    for (std::thread& closer : closers)
        closer.join();
    waiter.join();
    EXPECT_TRUE(putBack[0] && putBack[1]);
    EXPECT_TRUE(waited.error == Error::kAborted || waited.error == Error::kClosed);
}

// The last frame of a session is often written just before the close: it still arrives.
TEST(SerialLineCloseTest, WhatWasWrittenLeavesBeforeTheClose) {
    const std::vector<BYTE> frame = {0x46, 0xB9, 0x6A, 0x00, 0x02, 0x82, 0x84, 0x16};
    PtyPair pty(7);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    size_t sent = 0;
    ASSERT_TRUE(line->WriteQueued(frame.data(), frame.size(), &sent).ok());
    ASSERT_EQ(sent, frame.size());
    line->Close();
    EXPECT_EQ(pty.Receive(frame.size()), frame);
}

TEST(SerialLineControlTest, PseudoTerminalHasNoModemLinesAndFlushesItsInput) {
    PtyPair pty(7);
    auto line = OpenLine(pty.SlavePath());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->SetDtr(true).error, Error::kNoModemLines);
    EXPECT_EQ(line->SetRts(false).error, Error::kNoModemLines);
    bool dtr = false, rts = false;
    EXPECT_EQ(line->GetModemLines(&dtr, &rts).error, Error::kNoModemLines);
    size_t queued = 99;
    ASSERT_TRUE(pty.Send({1, 2, 3}));
    ASSERT_TRUE(line->WaitForInput(5000).ok());
    EXPECT_TRUE(line->FlushInput().ok());
    EXPECT_TRUE(line->QueuedInput(&queued).ok());
    EXPECT_EQ(queued, 0u);
}

TEST(SerialLineStatusTest, EveryCodeHasATextOfItsOwn) {
    std::set<std::string> texts;
    for (int code = 0; code <= static_cast<int>(Error::kTooManyLines); ++code) {
        const std::string text = serial_line::ErrorText(static_cast<Error>(code));
        EXPECT_NE(text, "unknown error") << code;
        EXPECT_TRUE(texts.insert(text).second) << text;
    }
    EXPECT_EQ(serial_line::StatusText({Error::kBusy, EBUSY}),
              std::string("held by another program (") + std::strerror(EBUSY) + ")");
}

}  // namespace
