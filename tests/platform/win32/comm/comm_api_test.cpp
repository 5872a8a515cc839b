// SPDX-License-Identifier: MIT
// The Win32 serial calls over termios, on pseudo-terminals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/serial_line/src/driver.h"
#include "platform/win32/api/commapi.h"
#include "tests/support/pty_pair.h"
#include "tests/support/trace_capture.h"

namespace {

using serial_test::AllByteValues;
using serial_test::PtyPair;
using serial_test::ScopedEnv;
using serial_test::TempDir;

// A handle that closes itself at the end of the test.
class Port {
public:
    explicit Port(const char* name)
        : m_handle(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr)),
          m_error(GetLastError()) {}
    ~Port() {
        if (IsValid())
            CloseHandle(m_handle);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    DWORD OpenError() const { return m_error; }
    BOOL Close() {
        const BOOL closed = CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
    DWORD m_error;
};

DCB StateOf(HANDLE port) {
    DCB dcb;
    EXPECT_TRUE(GetCommState(port, &dcb));
    return dcb;
}

// Reads return at once with what has come; a write may take perByteMs a byte plus extraMs.
BOOL SetWriteLimit(HANDLE port, DWORD perByteMs, DWORD extraMs) {
    COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, perByteMs, extraMs};
    return SetCommTimeouts(port, &timeouts);
}

// Waits (with a generous safety limit, not a timing check) until `count` bytes are queued.
bool WaitForQueued(HANDLE port, DWORD count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    COMSTAT status{};
    DWORD errors = 0;
    while (ClearCommError(port, &errors, &status) && status.cbInQue < count) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return status.cbInQue == count;
}

// Only COM ports open as ports: any other name is a file of the disk, which opens here for reading
// only; asked to read and write, it fails and the trace channel says so.
TEST(CommOpenTest, NamesAndFailuresOfCreateFile) {
    PtyPair pty(7);
    TempDir dir;
    ScopedEnv absent("KORVANE_COM8", dir.File("absent"));
    const struct {
        const char* name;
        bool opens;
        DWORD error;
        bool traced;
    } cases[] = {
        {"COM7", true, 0, false},
        {"\\\\.\\COM7", true, 0, false},
        {"com7", true, 0, false},
        {"COM8", false, ERROR_FILE_NOT_FOUND, false},
        {"COM0", false, ERROR_ACCESS_DENIED, true},
        {"LPT1", false, ERROR_ACCESS_DENIED, true},
        {"COM7x", false, ERROR_ACCESS_DENIED, true},
    };
    for (const auto& c : cases) {
        testsupport::TraceCapture trace;
        Port port(c.name);
        EXPECT_EQ(port.IsValid(), c.opens) << c.name;
        if (!c.opens) {
            EXPECT_EQ(port.OpenError(), c.error) << c.name;
        }
        const std::vector<std::string> expected = {
            std::string("fixme:win32:CreateFileA \"") + c.name +
            "\": access 0xc0000000 is not supported, a file opens for reading only"};
        EXPECT_EQ(trace.Lines(), c.traced ? expected : std::vector<std::string>{}) << c.name;
    }
}

TEST(CommOpenTest, SecondOpenOfAHeldPortIsAccessDenied) {
    PtyPair pty(7);
    Port first("COM7");
    ASSERT_TRUE(first.IsValid());
    Port second("COM7");
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(second.OpenError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Another program holds the terminal in one of the two ways programs do. Either keeps it from
// us, even running as root, and its hold survives our refusal.
TEST(CommOpenTest, TerminalHeldByAnotherProgramIsRespected) {
    const struct {
        const char* how;
        bool exclusiveFlag;
        bool flock;
    } cases[] = {{"TIOCEXCL", true, false}, {"flock", false, true}};
    for (const auto& c : cases) {
        PtyPair pty(7);
        const int other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_TRUE(!c.exclusiveFlag || ioctl(other, TIOCEXCL) == 0);
        ASSERT_TRUE(!c.flock || flock(other, LOCK_EX | LOCK_NB) == 0);

        Port port("COM7");
        EXPECT_FALSE(port.IsValid()) << c.how;
        EXPECT_EQ(port.OpenError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.how;
        int exclusive = -1;
        ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, c.exclusiveFlag ? 1 : 0) << c.how;
        ioctl(other, TIOCNXCL);
        close(other);
    }
}

// A cooked terminal would eat 0x7F and turn 0x0D into 0x0A: the line is raw straight after
// CreateFileA, before any line format is set.
TEST(CommOpenTest, TerminalIsRawFromTheOpen) {
    PtyPair pty(7);
    termios cooked = pty.SlaveSettings();
    cooked.c_iflag |= IXOFF | IXANY | ICRNL;
    cooked.c_cflag |= CSTOPB | CRTSCTS;
    cooked.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(pty.MasterFd(), TCSANOW, &cooked), 0);

    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    ASSERT_TRUE(SetWriteLimit(port.Get(), 0, 0));
    const termios line = pty.SlaveSettings();
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(line.c_cflag & (CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);

    const std::vector<BYTE> bytes = {0x7F, 0x0D, 0x0A, 0x03, 0x11, 0x13};
    ASSERT_TRUE(pty.Send(bytes));
    ASSERT_TRUE(WaitForQueued(port.Get(), static_cast<DWORD>(bytes.size())));
    std::vector<BYTE> received(bytes.size());
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(port.Get(), received.data(), 64, &got, nullptr));
    received.resize(got);
    EXPECT_EQ(received, bytes);
}

TEST(CommOpenTest, DeviceThatIsNotATerminalOpensButTakesNoCommCalls) {
    ScopedEnv null("KORVANE_COM9", "/dev/null");
    Port port("COM9");
    ASSERT_TRUE(port.IsValid());
    DCB dcb;
    BYTE byte = 0;
    DWORD count = 0;
    EXPECT_FALSE(SetupComm(port.Get(), 1024, 10240));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GetCommState(port.Get(), &dcb));
    EXPECT_FALSE(WriteFile(port.Get(), &byte, 1, &count, nullptr));
    EXPECT_TRUE(port.Close());
}

// A pty takes any rate and stop bits, but keeps itself at 8 data bits without parity.
TEST(CommStateTest, RatesAndStopBitsAreAppliedAndReportedBack) {
    const struct {
        DWORD rate;
        BYTE stopBits;
    } cases[] = {
        {CBR_19200, ONESTOPBIT},  {CBR_1200, TWOSTOPBITS},   {CBR_115200, ONESTOPBIT},
        {CBR_128000, ONESTOPBIT}, {CBR_256000, TWOSTOPBITS}, {CBR_14400, ONESTOPBIT},
        {CBR_9600, ONESTOPBIT},
    };
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    for (const auto& c : cases) {
        DCB dcb = StateOf(port.Get());
        dcb.BaudRate = c.rate;
        dcb.StopBits = c.stopBits;
        ASSERT_TRUE(SetCommState(port.Get(), &dcb)) << c.rate;

        const DCB back = StateOf(port.Get());
        EXPECT_EQ(back.BaudRate, c.rate);
        EXPECT_EQ(back.ByteSize, 8) << c.rate;
        EXPECT_EQ(back.Parity, NOPARITY) << c.rate;
        EXPECT_EQ(back.StopBits, c.stopBits) << c.rate;
        EXPECT_EQ(back.fOutxCtsFlow | back.fOutX | back.fInX, 0u);
        std::uint32_t kernelRate = 0;
        ASSERT_TRUE(serial_line::ReadBaudRate(pty.MasterFd(), &kernelRate));
        EXPECT_EQ(kernelRate, c.rate);
        const termios line = pty.SlaveSettings();
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.stopBits == TWOSTOPBITS) << c.rate;
    }
}

// Codes that name no format, and formats the pty does not take (it stays at 8 bits without
// parity), fail alike and leave the line as it was.
TEST(CommStateTest, FormatsThatCannotBeSetAreRefusedAndChangeNothing) {
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    DCB good = StateOf(port.Get());
    good.BaudRate = CBR_19200;
    ASSERT_TRUE(SetCommState(port.Get(), &good));
    const termios before = pty.SlaveSettings();

    const struct {
        DWORD rate;
        BYTE size;
        BYTE parity;
        BYTE stopBits;
    } cases[] = {
        {0, 8, NOPARITY, ONESTOPBIT},
        {CBR_9600, 4, NOPARITY, ONESTOPBIT},
        {CBR_9600, 9, NOPARITY, ONESTOPBIT},
        {CBR_9600, 8, 5, ONESTOPBIT},
        {CBR_9600, 8, NOPARITY, 3},
        {CBR_9600, 8, NOPARITY, ONE5STOPBITS},
        {CBR_9600, 5, NOPARITY, TWOSTOPBITS},
        {CBR_9600, 7, EVENPARITY, ONESTOPBIT},
        {CBR_256000, 8, ODDPARITY, ONESTOPBIT},
    };
    for (const auto& c : cases) {
        DCB dcb = good;
        dcb.BaudRate = c.rate;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stopBits;
        EXPECT_FALSE(SetCommState(port.Get(), &dcb)) << c.rate << " " << int{c.size};
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        const termios after = pty.SlaveSettings();
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(StateOf(port.Get()).BaudRate, static_cast<DWORD>(CBR_19200));
    }
}

TEST(CommTransferTest, ReadTakesQueuedBytesAndCompletesTheRecord) {
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    ASSERT_TRUE(SetWriteLimit(port.Get(), 0, 0));
    OVERLAPPED record{};  // zeroed, with an event of its own, as a program must give it
    record.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    BYTE buffer[100];
    DWORD got = 99;
    EXPECT_TRUE(ReadFile(port.Get(), buffer, sizeof buffer, &got, &record));
    EXPECT_EQ(got, 0u) << "an empty queue reads nothing";

    ASSERT_TRUE(pty.Send({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_TRUE(WaitForQueued(port.Get(), 10));
    ASSERT_TRUE(ReadFile(port.Get(), buffer, 4, &got, &record));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 4), (std::vector<BYTE>{1, 2, 3, 4}));
    EXPECT_EQ(WaitForSingleObject(record.hEvent, 0), WAIT_OBJECT_0);
    DWORD reported = 0;
    EXPECT_TRUE(GetOverlappedResult(port.Get(), &record, &reported, TRUE));
    EXPECT_EQ(reported, 4u);

    ASSERT_TRUE(ReadFile(port.Get(), buffer, sizeof buffer, &got, &record));
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + got), (std::vector<BYTE>{5, 6, 7, 8, 9, 10}));
    CloseHandle(record.hEvent);
}

// The reader waits for a byte that never comes; closing the port ends its wait.
TEST(CommTransferTest, CloseEndsAReadThatWaits) {
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    const HANDLE handle = port.Get();
    std::atomic<bool> started{false};
    DWORD error = 0;
    std::thread reader([&] {
        BYTE buffer[16];
        DWORD got = 0;
        started = true;
        while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
        }
        error = GetLastError();
    });
    while (!started)
        std::this_thread::yield();
    EXPECT_TRUE(port.Close());
    reader.join();
    EXPECT_TRUE(error == ERROR_OPERATION_ABORTED || error == ERROR_INVALID_HANDLE) << error;
}

TEST(CommTransferTest, WriteSendsEveryByteValueAndReportsTheCount) {
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    ASSERT_TRUE(SetWriteLimit(port.Get(), 2000, 50));
    const std::vector<BYTE> bytes = AllByteValues();
    OVERLAPPED record{};
    record.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD sent = 0;
    if (!WriteFile(port.Get(), bytes.data(), 256, &sent, &record)) {
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        ASSERT_TRUE(GetOverlappedResult(port.Get(), &record, &sent, TRUE));
    }
    EXPECT_EQ(sent, 256u);
    EXPECT_EQ(record.InternalHigh, 256u);
    CloseHandle(record.hEvent);
    EXPECT_EQ(pty.Receive(256), bytes);
}

// Nobody reads the other end, so the output can never drain: the deadline ends the write with
// the count that went out, and the call returns instead of hanging.
TEST(CommTransferTest, WriteStopsAtItsDeadline) {
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    ASSERT_TRUE(SetWriteLimit(port.Get(), 0, 50));
    const std::vector<BYTE> lots(1 << 20, 0x42);
    DWORD sent = 0;
    EXPECT_TRUE(
        WriteFile(port.Get(), lots.data(), static_cast<DWORD>(lots.size()), &sent, nullptr));
    EXPECT_LT(sent, lots.size());
}

// A write without a deadline waits as long as the line is stuck; closing the port ends it.
TEST(CommTransferTest, CloseEndsAWriteThatWaits) {
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    ASSERT_TRUE(SetWriteLimit(port.Get(), 0, 0));
    const HANDLE handle = port.Get();
    std::atomic<bool> started{false};
    BOOL written = TRUE;
    DWORD error = 0;
    std::thread writer([&] {
        const std::vector<BYTE> lots(1 << 20, 0x42);
        DWORD sent = 0;
        started = true;
        written = WriteFile(handle, lots.data(), static_cast<DWORD>(lots.size()), &sent, nullptr);
        error = GetLastError();
    });
    while (!started)
        std::this_thread::yield();
    EXPECT_TRUE(port.Close());
    writer.join();
    EXPECT_FALSE(written);
    EXPECT_TRUE(error == ERROR_OPERATION_ABORTED || error == ERROR_INVALID_HANDLE) << error;
}

TEST(CommTransferTest, HungUpLineFailsWritesAndReadsNothing) {
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    ASSERT_TRUE(SetWriteLimit(port.Get(), 2000, 50));
    pty.CloseMaster();
    BYTE buffer[16] = {};
    DWORD count = 5;
    ReadFile(port.Get(), buffer, sizeof buffer, &count, nullptr);
    EXPECT_EQ(count, 0u);
    count = 5;
    EXPECT_FALSE(WriteFile(port.Get(), buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(count, 0u);
    // A hung-up line may refuse the call, as an unplugged adapter does; when it answers, it
    // holds nothing to read.
    COMSTAT status{};
    DWORD errors = 0;
    if (ClearCommError(port.Get(), &errors, &status)) {
        EXPECT_EQ(status.cbInQue, 0u);
    }
    EXPECT_TRUE(port.Close());
}

TEST(CommTransferTest, ClosedHandleTakesNoCalls) {
    PtyPair pty(7);
    Port port("COM7");
    ASSERT_TRUE(port.IsValid());
    const HANDLE stale = port.Get();
    ASSERT_TRUE(port.Close());
    BYTE byte = 0;
    DWORD count = 0;
    EXPECT_FALSE(ReadFile(stale, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(WriteFile(stale, &byte, 1, &count, nullptr));
    EXPECT_FALSE(CloseHandle(stale));
}

}  // namespace
