// SPDX-License-Identifier: MIT
// What each form of a --port argument names on a machine with three adapters and a UART.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/ports/PortArgument.h"
#include "platform/serial_ports/src/port_ids_windows.h"
#include "tests/platform/serial_ports/fake_system.h"

namespace {

using cli::PortArgumentError;
using cli::ResolvedPort;
using ports_test::ComVariables;
using ports_test::FakeSystem;

class PortArgumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.PlugUsb({"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A12345",
                        "usb-FTDI_FT232R_USB_UART_A12345-if00-port0", "1-1"});
        system.PlugUsb({"ttyUSB1", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "B2",
                        "usb-FTDI_FT232R_USB_UART_B2-if00-port0", "1-2"});
        system.PlugUsb({"ttyUSB2", "cp210x", "10c4", "ea60", "Silicon Labs", "CP2102", "0001",
                        "usb-Silicon_Labs_CP2102_0001-if00-port0", "1-3"});
        system.AddUart("ttyS0");
    }

    ResolvedPort Resolve(const std::string& portArg) const {
        return cli::ResolvePortArgument(portArg, system.List(), system.Root());
    }

    ComVariables variables;
    FakeSystem system;
};

TEST_F(PortArgumentTest, EachFormNamesItsPort) {
    const std::string byId = system.ById("usb-FTDI_FT232R_USB_UART_B2-if00-port0");
    const struct {
        std::string portArg;
        std::string device;  // what is opened
        std::string port;    // the listed port behind it, "" for none
    } cases[] = {
        {system.Device("ttyUSB2"), system.Device("ttyUSB2"), "ttyUSB2"},
        {byId, byId, "ttyUSB1"},
        {"ttyUSB2", system.Device("ttyUSB2"), "ttyUSB2"},
        {"COM1", system.Device("ttyUSB0"), "ttyUSB0"},
        {"com2", system.Device("ttyUSB1"), "ttyUSB1"},
        {"COM4", system.Device("ttyS0"), "ttyS0"},
        {"usb:10c4:ea60", system.Device("ttyUSB2"), "ttyUSB2"},
        {"USB:10C4:EA60", system.Device("ttyUSB2"), "ttyUSB2"},
        {"usb:403:6001:B2", system.Device("ttyUSB1"), "ttyUSB1"},
        {"usb:A12345", system.Device("ttyUSB0"), "ttyUSB0"},
        {"usb:0403:6001:a12345", system.Device("ttyUSB0"), "ttyUSB0"},
        {"usb:0001", system.Device("ttyUSB2"), "ttyUSB2"},
        {"/dev/pts/99", "/dev/pts/99", ""},
        {"ttyUSB7", "ttyUSB7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portArg);
        const ResolvedPort resolved = Resolve(c.portArg);
        ASSERT_TRUE(resolved.ok()) << resolved.message;
        EXPECT_EQ(resolved.device, c.device);
        EXPECT_EQ(resolved.port ? resolved.port->name : "", c.port);
        EXPECT_TRUE(resolved.message.empty());
    }
}

TEST_F(PortArgumentTest, NoneOrSeveralIsAnErrorThatListsTheCandidates) {
    const struct {
        std::string portArg;
        PortArgumentError error;
        std::string message;
    } cases[] = {
        {"usb:0403:6001", PortArgumentError::kAmbiguous,
         "usb:0403:6001 matches 2 adapters: " + system.Device("ttyUSB0") +
             " (0403:6001 FTDI FT232R USB UART, serial A12345), " + system.Device("ttyUSB1") +
             " (0403:6001 FTDI FT232R USB UART, serial B2); name one by its serial number "
             "(usb:VID:PID:SERIAL or usb:SERIAL) or by its device"},
        {"usb:1a86:7523", PortArgumentError::kNoMatch,
         "usb:1a86:7523 matches no adapter; the USB adapters here: " + system.Device("ttyUSB0") +
             " (0403:6001 FTDI FT232R USB UART, serial A12345), " + system.Device("ttyUSB1") +
             " (0403:6001 FTDI FT232R USB UART, serial B2), " + system.Device("ttyUSB2") +
             " (10c4:ea60 Silicon Labs CP2102, serial 0001)"},
        {"usb:0403:6001:C3", PortArgumentError::kNoMatch, ""},
        {"COM5", PortArgumentError::kNoMatch,
         "COM5 names no serial port; the ports here: COM1 " + system.Device("ttyUSB0") + ", COM2 " +
             system.Device("ttyUSB1") + ", COM3 " + system.Device("ttyUSB2") + ", COM4 " +
             system.Device("ttyS0") + "; KORVANE_COM5 can name a device for it"},
        {"usb:zz:1", PortArgumentError::kMalformed,
         "usb:zz:1 is no USB match: write usb:VID:PID, usb:VID:PID:SERIAL or usb:SERIAL, with "
         "VID and PID in hex"},
        {"usb:", PortArgumentError::kMalformed, ""},
        {"usb:0403:6001:", PortArgumentError::kMalformed, ""},
        {"usb:12345:6001", PortArgumentError::kMalformed, ""},
        {"usb::6001", PortArgumentError::kMalformed, ""},
        {"", PortArgumentError::kMalformed, "an empty PORT names no port"},
        {"COM0", PortArgumentError::kMalformed,
         "COM0 is no COM number: they run from COM1 to COM4096, without leading zeros"},
        {"com4097", PortArgumentError::kMalformed, ""},
        {"COM01", PortArgumentError::kMalformed, ""},
        {"COM256", PortArgumentError::kNoMatch, ""},  // a number Windows gives, here unset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portArg);
        const ResolvedPort resolved = Resolve(c.portArg);
        EXPECT_EQ(resolved.error, c.error);
        EXPECT_FALSE(resolved.message.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(resolved.message, c.message);
        }
        EXPECT_EQ(resolved.device, "");
    }
}

// On Windows the ids come from the device IDs
// (tests/platform/serial_ports/port_ids_windows_test.cpp), with serial numbers in capitals; the
// same usb: forms name the same adapters.
TEST(WindowsPortArgumentTest, UsbFormsNameWindowsPortsByTheirDeviceIds) {
    const std::vector<serial_ports::PortInfo> ports = serial_ports::PortsFromRecords({
        {"COM7",
         "USB Serial Port (COM7)",
         "FTSER2K",
         {"FTDIBUS\\COMPORT&VID_0403&PID_6001"},
         {"FTDIBUS\\VID_0403+PID_6001+A600ABCDA\\0000", "USB\\VID_0403&PID_6001\\A600ABCD"},
         ""},
        {"COM3",
         "USB-SERIAL CH340 (COM3)",
         "CH341SER_A64",
         {"USB\\VID_1A86&PID_7523"},
         {"USB\\VID_1A86&PID_7523\\5&2A3C1F2&0&2"},
         ""},
    });
    const serial_ports::SystemRoot root;
    for (const auto& [portArg, device] : std::vector<std::pair<std::string, std::string>>{
             {"usb:0403:6001", "COM7"}, {"usb:a600abcd", "COM7"}, {"usb:1a86:7523", "COM3"}}) {
        const ResolvedPort resolved = cli::ResolvePortArgument(portArg, ports, root);
        EXPECT_EQ(resolved.device, device) << portArg << ": " << resolved.message;
    }
}

TEST_F(PortArgumentTest, WithoutAdaptersTheErrorsSaySo) {
    FakeSystem bare;
    EXPECT_EQ(cli::ResolvePortArgument("usb:0403:6001", bare.List(), bare.Root()).message,
              "usb:0403:6001 matches no adapter; no USB serial adapter is plugged in");
    EXPECT_EQ(cli::ResolvePortArgument("COM1", bare.List(), bare.Root()).message,
              "COM1 names no serial port; no serial port was found; KORVANE_COM1 can name a "
              "device for it");
}

TEST_F(PortArgumentTest, ComNumbersAreTheWindowsIncludingItsVariables) {
    variables.Set(1, "/dev/pts/42");
    const struct {
        std::string portArg, device;
    } cases[] = {
        {"COM1", "/dev/pts/42"},
        {"COM2", system.Device("ttyUSB0")},
        {"COM5", system.Device("ttyS0")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.portArg).device, c.device) << c.portArg;
}

TEST_F(PortArgumentTest, ACOMNumberThatNamesNothingListsWhatTheVariablesName) {
    FakeSystem bare;
    variables.Set(3, "/dev/pts/43");
    variables.Set(1, "/dev/pts/42");
    EXPECT_EQ(cli::ResolvePortArgument("COM2", bare.List(), bare.Root()).message,
              "COM2 names no serial port; the ports here: COM1 /dev/pts/42, COM3 /dev/pts/43; "
              "KORVANE_COM2 can name a device for it");
    EXPECT_EQ(Resolve("COM7").message,
              "COM7 names no serial port; the ports here: COM1 /dev/pts/42, COM2 " +
                  system.Device("ttyUSB0") + ", COM3 /dev/pts/43, COM4 " +
                  system.Device("ttyUSB1") + ", COM5 " + system.Device("ttyUSB2") + ", COM6 " +
                  system.Device("ttyS0") + "; KORVANE_COM7 can name a device for it");
}

TEST_F(PortArgumentTest, AnotherProgramOnThePortIsWarnedAbout) {
    system.StartProcess(9000001, "ModemManager", {system.Device("ttyUSB1")});
    system.StartProcess(9000002, "minicom", {});
    system.WriteLockFile("ttyS0", "9000002\n");
    const struct {
        std::string portArg, warning;
    } cases[] = {
        {"usb:B2", system.Device("ttyUSB1") +
                       " is in use: ModemManager (pid 9000001) has it open; a program that reads "
                       "the port can take the chip's answers"},
        {system.ById("usb-FTDI_FT232R_USB_UART_B2-if00-port0"),
         system.ById("usb-FTDI_FT232R_USB_UART_B2-if00-port0") +
             " is in use: ModemManager (pid 9000001) has it open; a program that reads the port "
             "can take the chip's answers"},
        {"COM4", system.Device("ttyS0") +
                     " is in use: minicom (pid 9000002) holds its lock; a program that reads the "
                     "port can take the chip's answers"},
        {"COM1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portArg);
        const ResolvedPort resolved = Resolve(c.portArg);
        ASSERT_TRUE(resolved.ok()) << resolved.message;
        EXPECT_EQ(cli::HolderWarning(resolved), c.warning);
    }
}

}  // namespace

namespace {

TEST_F(PortArgumentTest, ACOMNumberLeftFreeByTheConsoleSaysWhereItWent) {
    FakeSystem board;
    board.AddUart("ttyAMA0", "91", "uart-pl011", FakeSystem::UartLayout::kDirect);
    board.SetConsoles("tty1 ttyAMA0");
    EXPECT_EQ(cli::ResolvePortArgument("COM1", board.List(), board.Root()).message,
              "COM1 names no serial port; no port here has a COM number; " +
                  board.Device("ttyAMA0") +
                  " carries the kernel's console and gets no number of its own; KORVANE_COM1 can "
                  "name a device for it");
}

// Other programs are looked for on the machine's own ports: a path that is none of them (a
// pseudo-terminal, a file) costs no pass over the processes.
TEST_F(PortArgumentTest, OnlyListedPortsAreSearchedForOtherPrograms) {
    const std::string other = system.Device("notaport");
    std::ofstream{other};
    system.StartProcess(9000001, "reader", {other, system.Device("ttyUSB2")});
    system.StartProcess(9000002, "reader", {system.Device("ttyUSB2")});
    const std::vector<ResolvedPort> resolved =
        cli::ResolvePortArguments({other, "usb:0001"}, system.List(), system.Root());
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_TRUE(resolved[0].holders.empty());
    ASSERT_EQ(resolved[1].holders.size(), 1u) << "the first holder is enough to warn";
}

}  // namespace
