// SPDX-License-Identifier: MIT
// Who else has a port: lock files and open files, as another program leaves them.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/platform/serial_ports/fake_system.h"

namespace {

using ports_test::FakeSystem;
using serial_ports::PortHolder;

// Process ids above the kernel's largest, so no real process of this machine is one of them.
constexpr pid_t kModemManager = 9000001;
constexpr pid_t kMinicom = 9000002;
constexpr pid_t kGoneProcess = 9000003;

// Each test starts with one adapter and one on-board port, both free, so a holder put on one can
// be checked not to show up on the other.
class PortHoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.PlugUsb({"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A12345",
                        "usb-FTDI_FT232R_USB_UART_A12345-if00-port0", "1-2"});
        system.AddUart("ttyS0");
    }

    std::vector<PortHolder> HoldersOf(const std::string& name) const {
        for (const serial_ports::PortInfo& port : system.List()) {
            if (port.name == name)
                return port.holders;
        }
        // A helper that returns a value cannot use ASSERT, so an unlisted port is recorded as a
        // failure here; the empty list alone would look like a free port.
        ADD_FAILURE() << name << " is not listed";
        return {};
    }

    FakeSystem system;
};

TEST_F(PortHoldersTest, NobodyHoldsAFreePort) {
    system.StartProcess(kModemManager, "ModemManager", {"/dev/null", system.Device("ttyS0")});
    EXPECT_TRUE(HoldersOf("ttyUSB0").empty());
}

TEST_F(PortHoldersTest, AReaderWithoutALockIsFoundByItsOpenFile) {
    // It opened the by-id name: the kernel shows the link, which leads to the same node.
    system.StartProcess(kModemManager, "ModemManager",
                        {"/dev/null", system.ById("usb-FTDI_FT232R_USB_UART_A12345-if00-port0")});
    // The process has two files open, /dev/null and the link, and still counts once; the link
    // matches because it resolves to the port's node.
    const std::vector<PortHolder> holders = HoldersOf("ttyUSB0");
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, kModemManager);
    EXPECT_EQ(holders[0].command, "ModemManager");
    EXPECT_TRUE(holders[0].hasOpen);
    EXPECT_FALSE(holders[0].holdsLock);
}

TEST_F(PortHoldersTest, LockFiles) {
    // Padding around the number is accepted, but a lock counts only if it holds a positive number
    // whose process is there. -9000002 gives no holder even though 9000002 runs, so the sign is
    // not simply dropped.
    const struct {
        const char* what;
        std::string content;
        bool ownerRuns;
        bool held;
    } cases[] = {
        {"owner running", "   9000002\n", true, true},
        {"owner without padding", "9000002", true, true},
        {"stale: owner gone", "   9000002\n", false, false},
        {"empty file", "", true, false},
        {"not a number", "minicom\n", true, false},
        {"negative", "-9000002\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A machine for each row, so that no lock file or process is left from the row before.
        FakeSystem machine;
        machine.PlugUsb({"ttyUSB0", "ftdi_sio", "0403", "6001", "", "", "", "", "1-2"});
        machine.WriteLockFile("ttyUSB0", c.content);
        // minicom has no file open, so a holder found here can come only from the lock.
        if (c.ownerRuns)
            machine.StartProcess(kMinicom, "minicom", {});
        const std::vector<PortHolder> holders = machine.List().at(0).holders;
        ASSERT_EQ(holders.size(), c.held ? 1u : 0u);
        if (c.held) {
            EXPECT_EQ(holders[0].pid, kMinicom);
            EXPECT_TRUE(holders[0].holdsLock);
            EXPECT_FALSE(holders[0].hasOpen);
        }
    }
}

TEST_F(PortHoldersTest, EveryHolderOnceWithAllItDoes) {
    system.WriteLockFile("ttyUSB0", "   9000002\n");
    // Two open files and a lock are three signs of one process, and they merge into one holder.
    system.StartProcess(kMinicom, "minicom", {system.Device("ttyUSB0"), system.Device("ttyUSB0")});
    system.StartProcess(kModemManager, "ModemManager", {system.Device("ttyUSB0")});
    // The empty command leaves no name to show, so the text falls back to "process 9000003".
    system.StartProcess(kGoneProcess, "", {system.Device("ttyUSB0")});
    const std::vector<PortHolder> holders = HoldersOf("ttyUSB0");
    ASSERT_EQ(holders.size(), 3u);
    // The order is by process id, not by start: 9000001 comes first although minicom was started
    // before it.
    EXPECT_EQ(serial_ports::DescribeHolders(holders),
              "ModemManager (pid 9000001) has it open, "
              "minicom (pid 9000002) has it open and holds its lock, process 9000003 has it open");
    EXPECT_TRUE(HoldersOf("ttyS0").empty());
}

// Several boards at once: one pass finds each device's holders, and only its own.
TEST_F(PortHoldersTest, HoldersOfEachDeviceInOnePass) {
    system.StartProcess(kModemManager, "ModemManager", {system.Device("ttyUSB0")});
    system.StartProcess(kMinicom, "minicom", {system.Device("ttyS0")});
    // The path that does not exist keeps its place, so that result i belongs to path i.
    const std::vector<std::string> paths = {system.Device("ttyS0"), "/nonexistent/tty",
                                            system.Device("ttyUSB0")};
    const auto holders = serial_ports::HoldersOfEach(paths, system.Root());
    ASSERT_EQ(holders.size(), 3u);
    for (size_t i = 0; i < paths.size(); ++i) {
        // Looking a path up alone has to give the same processes in the same order.
        const auto alone = serial_ports::HoldersOf(paths[i], system.Root());
        ASSERT_EQ(holders[i].size(), alone.size()) << paths[i];
        for (size_t k = 0; k < alone.size(); ++k)
            EXPECT_EQ(holders[i][k].pid, alone[k].pid) << paths[i];
    }
    ASSERT_EQ(holders[0].size(), 1u);
    EXPECT_EQ(holders[0][0].pid, kMinicom);
    EXPECT_TRUE(holders[1].empty());
    ASSERT_EQ(holders[2].size(), 1u);
    EXPECT_EQ(holders[2][0].pid, kModemManager);
}

// Its own open file and its own lock are both left out; otherwise a port this program uses would
// be reported as held by someone else.
TEST_F(PortHoldersTest, ThisProcessIsNoOtherProgram) {
    system.StartProcess(getpid(), "korvane", {system.Device("ttyUSB0")});
    system.WriteLockFile("ttyUSB0", std::to_string(getpid()) + "\n");
    EXPECT_TRUE(HoldersOf("ttyUSB0").empty());
}

TEST_F(PortHoldersTest, TheDescriptionSaysWhoHoldsThePort) {
    system.StartProcess(kModemManager, "ModemManager", {system.Device("ttyUSB0")});
    // Adapters are listed before on-board ports, so the first entry is ttyUSB0.
    EXPECT_EQ(serial_ports::DescribePort(system.List().at(0)),
              system.Device("ttyUSB0") +
                  " — FTDI FT232R USB UART, serial A12345; in use: ModemManager (pid 9000001) "
                  "has it open");
}

}  // namespace

namespace {

// Enough to warn: the first holder of each port, the pass ending once every port has one.
TEST(PortHoldersFirstTest, TheFirstHolderOfEachIsEnough) {
    ports_test::ComVariables variables;
    ports_test::FakeSystem system;
    system.AddUart("ttyS0");
    system.AddUart("ttyS1");
    for (pid_t pid = 9000001; pid <= 9000004; ++pid)
        system.StartProcess(pid, "reader", {system.Device("ttyS0")});
    const std::vector<std::string> paths = {system.Device("ttyS0"), system.Device("ttyS1")};
    // ttyS1 has no holder, so the pass cannot stop at the first reader, and the other three
    // readers of ttyS0 must still not be added.
    const auto first =
        serial_ports::HoldersOfEach(paths, system.Root(), serial_ports::HolderSearch::kFirst);
    EXPECT_EQ(first[0].size(), 1u);
    EXPECT_TRUE(first[1].empty());
    // Without the last argument the search is complete and finds all four.
    const auto every = serial_ports::HoldersOfEach(paths, system.Root());
    EXPECT_EQ(every[0].size(), 4u);
}

}  // namespace
