// SPDX-License-Identifier: MIT
// CSerialPort against pseudo-terminals: the port opens the slave, the test is the device.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com_names/com_names.h"
#include "platform/serial_line/src/driver.h"
#include "serial/SerialPort.h"
#include "tests/support/pty_pair.h"

namespace {

using serial_test::AllByteValues;
using serial_test::PtyPair;
using serial_test::ScopedEnv;
using serial_test::TempDir;

// Opens CSerialPort on the slave side of a pseudo-terminal that a PtyPair provides as COMn, and
// plays the device on the master side: the line settings read back show what Open did, and the
// bytes passed there check Read and Write. The pair therefore has to exist before Open, under the
// same number. Failures are checked as a code and as the text for the user, and several tests go
// on to show what a failure left behind. Index 4 in these settings selects 19200 baud.
const SerialSettings k19200_8N1 = {4, 8, NOPARITY, ONESTOPBIT};

// Polls Read until `count` bytes came or a generous safety limit ran out (never a timing check).
std::vector<BYTE> ReadAll(CSerialPort& port, size_t count, DWORD nMax, DWORD* largestRead) {
    // nMax must not exceed the 1024 bytes of the buffer below. The result can be longer than
    // count, since the last read is not cut to what is missing, or shorter if the limit ran out;
    // callers compare the whole vector, so both show.
    std::vector<BYTE> received;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    *largestRead = 0;
    while (received.size() < count && std::chrono::steady_clock::now() < giveUp) {
        BYTE buffer[1024];
        const DWORD n = port.Read(buffer, nMax);
        *largestRead = std::max(*largestRead, n);
        received.insert(received.end(), buffer, buffer + n);
        if (n == 0)
            std::this_thread::yield();
    }
    return received;
}

std::vector<BYTE> ReadAll(CSerialPort& port, size_t count) {
    DWORD largest = 0;
    return ReadAll(port, count, 1024, &largest);
}

TEST(SerialPortTest, OpenAppliesRaw19200EightNoneOne) {
    PtyPair pty(1);
    ASSERT_TRUE(pty.IsOpen());
    CSerialPort port;
    ASSERT_EQ(port.Open(k19200_8N1, 1), 0);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.GetLastErrorCode(), SERIAL_OK);
    EXPECT_STREQ(port.GetErrorText(), "COM1 串口无误");

    const termios line = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));
    EXPECT_EQ(cfgetispeed(&line), static_cast<speed_t>(B19200));
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // CLOCAL makes the line ignore modem control signals, so a missing carrier does not matter;
    // CREAD turns the receiver on.
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    // Left on, these would alter binary data: ICRNL turns 0x0D into 0x0A, ISTRIP clears the top
    // bit, and IXON takes 0x11 and 0x13 out as flow control.
    EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | IXON | IXOFF | IXANY), 0u);
}

// A port set up by hand for a terminal (9600 baud, line editing, echo) is raw at 19200 for the
// run and back as it was afterwards: after a run, and after an open that failed half-way.
TEST(SerialPortTest, PortIsLeftWithTheSettingsItHadBefore) {
    PtyPair pty(1);
    termios cooked = pty.SlaveSettings();
    cfsetispeed(&cooked, B9600);
    cfsetospeed(&cooked, B9600);
    cooked.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
    cooked.c_iflag |= ICRNL;
    cooked.c_oflag |= OPOST | ONLCR;
    // On Linux, settings made through the master apply to the slave's line, so the test need not
    // open the slave itself.
    ASSERT_EQ(tcsetattr(pty.MasterFd(), TCSANOW, &cooked), 0);
    const termios before = pty.SlaveSettings();
    const struct {
        const char* what;
        SerialSettings settings;
        int opened;
    } cases[] = {
        {"a run", k19200_8N1, 0},
        {"an open whose line format failed", {4, 8, NOPARITY, ONE5STOPBITS}, -1},
    };
    // The second case fails after the port was opened, and no Close follows it: Open itself has to
    // put the old settings back.
    for (const auto& c : cases) {
        CSerialPort port;
        ASSERT_EQ(port.Open(c.settings, 1), c.opened) << c.what;
        if (c.opened == 0) {
            const termios during = pty.SlaveSettings();
            EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B19200));
            const std::vector<BYTE> sync = {0x7F, 0x0D};
            EXPECT_EQ(port.Write(sync.data(), 2), 2u);
            EXPECT_EQ(pty.Receive(2), sync) << "raw while it is ours";
            EXPECT_EQ(port.Close(), 0);
        }
        const termios after = pty.SlaveSettings();
        EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600)) << c.what;
        EXPECT_EQ(after.c_lflag, before.c_lflag) << c.what;
        EXPECT_EQ(after.c_iflag, before.c_iflag) << c.what;
        EXPECT_EQ(after.c_oflag, before.c_oflag) << c.what;
        EXPECT_EQ(after.c_cflag, before.c_cflag) << c.what;
    }
}

TEST(SerialPortTest, HigherTableRatesUseTheArbitraryRateInterface) {
    const struct {
        BYTE index;
        DWORD rate;
    } cases[] = {{8, 128000}, {9, 256000}, {7, 115200}};
    for (const auto& c : cases) {
        PtyPair pty(3);
        CSerialPort port;
        ASSERT_EQ(port.Open({c.index, 8, NOPARITY, ONESTOPBIT}, 3), 0) << c.rate;
        std::uint32_t rate = 0;
        // Linux has no B constants for 128000 and 256000, so the rate is read back as a plain
        // number and not with cfgetospeed.
        ASSERT_TRUE(serial_line::ReadBaudRate(pty.MasterFd(), &rate));
        EXPECT_EQ(rate, c.rate);
    }
}

// Every way an open fails, with the text the user is shown for it (the window puts
// GetErrorText in its box as it stands): the port's name, a blank and the reason. The code
// stays for the next look, and the port is left closed.
TEST(SerialPortTest, EachFailedOpenShowsThePortAndTheReason) {
    TempDir dir;
    // A regular file and /dev/null can be opened but are no terminals, so their rows get past
    // SERIAL_E_OPEN and fail with SERIAL_E_INIT.
    std::ofstream(dir.File("regular")) << "not a terminal";
    PtyPair held(7);
    // Keeps COM7 open for the whole loop, which is what makes the row for port 7 fail as busy.
    CSerialPort holder;
    ASSERT_EQ(holder.Open(k19200_8N1, 7), 0);
    // This port opens and is a terminal; its row fails at the later step, on 1.5 stop bits with 8
    // data bits.
    PtyPair unsettable(8);
    const struct {
        int port;
        std::string device;  // empty: KORVANE_COMn left as it is
        SerialSettings settings;
        int code;
        // Numbers out of range (0, -3 and one past the highest) give a bare "COM", because a new
        // object has no earlier name to show.
        const char* text;
    } cases[] = {
        {2, dir.File("absent"), k19200_8N1, SERIAL_E_OPEN, "COM2 串口被占用或是不存在"},
        {7, "", k19200_8N1, SERIAL_E_OPEN, "COM7 串口被占用或是不存在"},  // held
        {0, "", k19200_8N1, SERIAL_E_OPEN, "COM 串口被占用或是不存在"},
        {com_names::kMaxComNumber + 1, "", k19200_8N1, SERIAL_E_OPEN, "COM 串口被占用或是不存在"},
        {-3, "", k19200_8N1, SERIAL_E_OPEN, "COM 串口被占用或是不存在"},
        {5, "/dev/null", k19200_8N1, SERIAL_E_INIT, "COM5 无法初始化串口"},
        {6, dir.File("regular"), k19200_8N1, SERIAL_E_INIT, "COM6 无法初始化串口"},
        {8, "", {4, 8, NOPARITY, ONE5STOPBITS}, SERIAL_E_CONFIG, "COM8 无法配置串口"},
    };
    for (const auto& c : cases) {
        // Held by pointer so that the variable is set just for rows that name a device, and is
        // released at the end of the round.
        std::unique_ptr<ScopedEnv> env;
        if (!c.device.empty()) {
            env = std::make_unique<ScopedEnv>("KORVANE_COM" + std::to_string(c.port), c.device);
        }
        CSerialPort port;
        EXPECT_EQ(port.Open(c.settings, c.port), -1) << c.text;
        EXPECT_EQ(port.GetLastErrorCode(), c.code) << c.text;
        EXPECT_STREQ(port.GetErrorText(), c.text);
        EXPECT_FALSE(port.IsOpen()) << c.text;
        EXPECT_EQ(port.Close(), 0);
        EXPECT_EQ(port.GetLastErrorCode(), c.code) << "Close of a closed port keeps the code";
    }
}

TEST(SerialPortTest, LineFormatTheDeviceCannotTakeFailsWithConfigAndCloses) {
    const SerialSettings cases[] = {
        {10, 8, NOPARITY, ONESTOPBIT},  // past the rate table
        {255, 8, NOPARITY, ONESTOPBIT},
        {4, 9, NOPARITY, ONESTOPBIT},  // no such character size
        {4, 4, NOPARITY, ONESTOPBIT},
        {4, 8, 5, ONESTOPBIT},           // no such parity code
        {4, 8, NOPARITY, 3},             // no such stop-bit code
        {4, 8, NOPARITY, ONE5STOPBITS},  // 1.5 stop bits need 5 data bits
    };
    PtyPair pty(4);
    // One object and one pair serve all rows: if a failed Open kept hold of the port, the next row
    // would report SERIAL_E_OPEN instead of SERIAL_E_CONFIG.
    CSerialPort port;
    for (const SerialSettings& settings : cases) {
        EXPECT_EQ(port.Open(settings, 4), -1);
        EXPECT_EQ(port.GetLastErrorCode(), SERIAL_E_CONFIG);
        EXPECT_STREQ(port.GetErrorText(), "COM4 无法配置串口");
        EXPECT_FALSE(port.IsOpen());
    }
    // Each failure released the port: the same object and a new one can take it.
    EXPECT_EQ(port.Open(k19200_8N1, 4), 0);
    EXPECT_EQ(port.Close(), 0);
    CSerialPort other;
    EXPECT_EQ(other.Open(k19200_8N1, 4), 0);
}

TEST(SerialPortTest, RangeFailureKeepsThePreviousName) {
    PtyPair pty(3);
    CSerialPort port;
    ASSERT_EQ(port.Open(k19200_8N1, 3), 0);
    ASSERT_EQ(port.Close(), 0);
    // A number out of range leaves the stored name alone, so the text speaks of COM3 although
    // another port was asked for.
    EXPECT_EQ(port.Open(k19200_8N1, com_names::kMaxComNumber + 1), -1);
    EXPECT_STREQ(port.GetErrorText(), "COM3 串口被占用或是不存在");
}

// Windows numbers ports up to COM4096: the highest opens under its own name like COM10.
TEST(SerialPortTest, PortsPastNineOpenUnderTheirOwnNames) {
    for (const int number : {10, com_names::kMaxComNumber}) {
        PtyPair pty(number);
        CSerialPort port;
        ASSERT_EQ(port.Open(k19200_8N1, number), 0) << number;
        EXPECT_EQ(std::string(port.GetErrorText()), "COM" + std::to_string(number) + " 串口无误");
        const std::vector<BYTE> byte = {0x7F};
        EXPECT_EQ(port.Write(byte.data(), 1), 1u);
        EXPECT_EQ(pty.Receive(1), byte);
    }
}

TEST(SerialPortTest, AbsentPortCanBeOpenedOnceItAppears) {
    TempDir dir;
    CSerialPort port;
    {
        ScopedEnv absent("KORVANE_COM2", dir.File("absent"));
        ASSERT_EQ(port.Open(k19200_8N1, 2), -1);
    }
    PtyPair pty(2);
    EXPECT_EQ(port.Open(k19200_8N1, 2), 0);
    // A successful Open clears the SERIAL_E_OPEN that the earlier attempt left.
    EXPECT_EQ(port.GetLastErrorCode(), SERIAL_OK);
}

TEST(SerialPortTest, PortHeldByAnotherObjectIsBusyAndUntouched) {
    PtyPair pty(1);
    CSerialPort first;
    ASSERT_EQ(first.Open(k19200_8N1, 1), 0);

    CSerialPort second;
    // Rate, character size, parity and stop bits all differ from the first opener's, so a refused
    // Open that had touched the line would show in the flags below.
    EXPECT_EQ(second.Open({0, 7, EVENPARITY, TWOSTOPBITS}, 1), -1);
    EXPECT_EQ(second.GetLastErrorCode(), SERIAL_E_OPEN);
    EXPECT_STREQ(second.GetErrorText(), "COM1 串口被占用或是不存在");

    // The refused opener changed nothing of the line the first one uses.
    const termios line = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    const std::vector<BYTE> bytes = {1, 2, 3};
    EXPECT_EQ(first.Write(bytes.data(), 3), 3u);
    EXPECT_EQ(pty.Receive(3), bytes);
}

TEST(SerialPortTest, OpenOnAnOpenPortFailsAndLeavesItOpen) {
    PtyPair pty(1);
    CSerialPort port;
    ASSERT_EQ(port.Open(k19200_8N1, 1), 0);
    // The refusal sets an error code but keeps the line in use, so a code other than SERIAL_OK
    // does not mean that the port is closed.
    EXPECT_EQ(port.Open(k19200_8N1, 1), -1);
    EXPECT_EQ(port.GetLastErrorCode(), SERIAL_E_OPEN);
    EXPECT_TRUE(port.IsOpen());
    const std::vector<BYTE> bytes = {0x55};
    EXPECT_EQ(port.Write(bytes.data(), 1), 1u);
    EXPECT_EQ(pty.Receive(1), bytes);
}

// Another program (here a child process running the same code) holds the port.
TEST(SerialPortTest, PortHeldByAnotherProcessIsBusyUntilItLetsGo) {
    PtyPair pty(2);
    // One pipe for each direction: the child reports on toParent whether it opened the port, then
    // blocks on toChild until the parent has made its own attempt.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSerialPort holder;
        const char opened = holder.Open(k19200_8N1, 2) == 0 ? 'y' : 'n';
        char go = 0;
        if (write(toParent[1], &opened, 1) != 1 || read(toChild[0], &go, 1) != 1)
            _exit(2);
        // Closed by hand because _exit runs no destructors. _exit is used so that the child does
        // not run the test program's exit handlers as well.
        holder.Close();
        _exit(0);
    }
    char opened = 0;
    // Blocks until the child has reported, so the attempt below cannot come before the port is
    // held.
    ASSERT_EQ(read(toParent[0], &opened, 1), 1);
    ASSERT_EQ(opened, 'y');

    CSerialPort port;
    EXPECT_EQ(port.Open(k19200_8N1, 2), -1);
    EXPECT_STREQ(port.GetErrorText(), "COM2 串口被占用或是不存在");

    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = 0;
    // Once the child has ended, its hold on the port is gone and the next Open can succeed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(port.Open(k19200_8N1, 2), 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
}

TEST(SerialPortTest, EveryByteValueCrossesBothWaysUnchanged) {
    PtyPair pty(1);
    CSerialPort port;
    ASSERT_EQ(port.Open(k19200_8N1, 1), 0);
    const std::vector<BYTE> bytes = AllByteValues();

    EXPECT_EQ(port.Write(bytes.data(), static_cast<DWORD>(bytes.size())), bytes.size());
    EXPECT_EQ(pty.Receive(bytes.size()), bytes);

    ASSERT_TRUE(pty.Send(bytes));
    EXPECT_EQ(ReadAll(port, bytes.size()), bytes);
}

TEST(SerialPortTest, ReadTakesAtMostMaxAndLeavesTheRest) {
    PtyPair pty(1);
    CSerialPort port;
    ASSERT_EQ(port.Open(k19200_8N1, 1), 0);
    BYTE buffer[16];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u) << "nothing queued yet";

    const std::vector<BYTE> bytes = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    ASSERT_TRUE(pty.Send(bytes));
    DWORD largest = 0;
    // Ten bytes at four a call need at least three reads, such as 4 + 4 + 2. ReadAll joins them,
    // so equality also shows that nothing is lost or repeated between calls.
    EXPECT_EQ(ReadAll(port, bytes.size(), 4, &largest), bytes);
    EXPECT_LE(largest, 4u);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u) << "all taken";
}

TEST(SerialPortTest, ClosedPortNeitherWritesNorReads) {
    PtyPair pty(1);
    CSerialPort port;
    ASSERT_EQ(port.Open(k19200_8N1, 1), 0);
    // Sent before Close, so that the Read of 0 below comes from the closed port and not from a
    // line where nothing was sent.
    ASSERT_TRUE(pty.Send({1, 2, 3}));
    ASSERT_EQ(port.Close(), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetLastErrorCode(), SERIAL_OK);

    const std::vector<BYTE> bytes = {0x7F};
    EXPECT_EQ(port.Write(bytes.data(), 1), 0u);
    BYTE buffer[8];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    // Looks at the device's end too: a Write that returned 0 must not have sent the byte.
    EXPECT_TRUE(pty.Receive(1, 50).empty());
    EXPECT_EQ(port.Close(), 0);
}

TEST(SerialPortTest, ReopenAfterCloseWorks) {
    PtyPair pty(1);
    CSerialPort port;
    for (int session = 0; session < 3; ++session) {
        ASSERT_EQ(port.Open(k19200_8N1, 1), 0) << session;
        // The byte differs in each session, so one left over from an earlier session cannot pass.
        const std::vector<BYTE> bytes = {static_cast<BYTE>(session)};
        EXPECT_EQ(port.Write(bytes.data(), 1), 1u);
        EXPECT_EQ(pty.Receive(1), bytes);
        ASSERT_EQ(port.Close(), 0);
    }
}

// The receive worker may be inside Read when the user-interface thread closes the port.
TEST(SerialPortTest, CloseDuringReadsOnAnotherThreadIsSafe) {
    // Repeated because how Close and Read overlap depends on thread timing.
    for (int round = 0; round < 20; ++round) {
        PtyPair pty(1);
        CSerialPort port;
        ASSERT_EQ(port.Open(k19200_8N1, 1), 0);
        std::atomic<bool> closed{false};
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::atomic<int> bytesAfterClose{0};
        std::thread reader([&] {
            BYTE buffer[1024];
            while (!stop) {
                // Sampled before the read: a Read begun before Close may still return bytes, so
                // bytes are counted as wrong just when the port was known to be closed beforehand.
                const bool wasClosed = closed;
                const DWORD n = port.Read(buffer, 1024);
                if (wasClosed)
                    bytesAfterClose += static_cast<int>(n);
                ++reads;
            }
        });
        std::thread device([&] {
            const std::vector<BYTE> burst(64, 0xA5);
            while (!stop) {
                if (write(pty.MasterFd(), burst.data(), burst.size()) < 0)
                    std::this_thread::yield();
            }
        });
        // Makes sure the reader is well under way when Close comes, not still starting.
        while (reads < 50)
            std::this_thread::yield();
        ASSERT_EQ(port.Close(), 0);
        // Set after Close has returned; set earlier, it would count bytes from a Read that may
        // still deliver them.
        closed = true;
        const int readsAtClose = reads;
        // At most one of these 50 reads was already under way when closed was set, so at least 49
        // of them test the closed port.
        while (reads < readsAtClose + 50)
            std::this_thread::yield();
        stop = true;
        reader.join();
        device.join();
        EXPECT_EQ(bytesAfterClose, 0) << "round " << round;
    }
}

TEST(SerialPortTest, HungUpLineReadsAndWritesNothingWithoutHanging) {
    PtyPair pty(1);
    CSerialPort port;
    ASSERT_EQ(port.Open(k19200_8N1, 1), 0);
    // With the master gone the slave is hung up, and system calls on it give errors or end of
    // file. Read and Write must turn that into 0, for one byte as for 142, and return instead of
    // retrying for ever.
    pty.CloseMaster();

    BYTE buffer[1024];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    const std::vector<BYTE> frame(142, 0x5A);
    EXPECT_EQ(port.Write(frame.data(), 1), 0u);
    EXPECT_EQ(port.Write(frame.data(), static_cast<DWORD>(frame.size())), 0u);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(port.Close(), 0);
}

TEST(SerialPortTest, NeverOpenedObjectHasNoErrorAndClosesQuietly) {
    CSerialPort port;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Close(), 0);
    // No port was ever asked for, so the name has no number, and the reason is the one shown for
    // SERIAL_OK.
    EXPECT_STREQ(port.GetErrorText(), "COM 串口无误");
    BYTE buffer[4];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(port.Write(buffer, sizeof buffer), 0u);
}

}  // namespace
