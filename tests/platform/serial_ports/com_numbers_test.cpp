// SPDX-License-Identifier: MIT
// Which port each COM number names: the machine's ports in order, and KORVANE_COMn over them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/com_names/com_names.h"
#include "platform/serial_ports/com_numbers.h"
#include "tests/platform/serial_ports/fake_system.h"

namespace {

using ports_test::ComVariables;
using ports_test::FakeSystem;
using ports_test::UsbAdapter;

// Checks which device a COM number leads to by building a machine of files, listing its ports and
// passing that list to ChooseComPort. Tests change the machine or the KORVANE_COM variables and
// then list again, because a list is a snapshot. Two rules give the expected devices: variables
// claim their numbers first, and the remaining ports fill the free numbers in order. The variables
// belong to the whole process, so they are cleared before each test and put back after it.
UsbAdapter Ftdi(const std::string& name) {
    return {name,   "ftdi_sio",        "0403",   "6001",
            "FTDI", "FT232R USB UART", "A12345", "usb-FTDI_FT232R_USB_UART_A12345-if00-port0",
            "1-2"};
}

// Sits at 1-3 while Ftdi sits at 1-2, so both can be plugged in together without sharing a sysfs
// directory. Its by-id name, usb-Silicon..., sorts after usb-FTDI..., which is the order the tests
// expect whatever ttyUSB numbers the two get.
UsbAdapter Cp2102(const std::string& name) {
    return {name,           "cp210x",
            "10c4",         "ea60",
            "Silicon Labs", "CP2102 USB to UART Bridge Controller",
            "0001",         "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0",
            "1-3"};
}

// The devices COM 1 to COM 4 name, "" where nothing is behind a number.
std::vector<std::string> ComOneToFour(const FakeSystem& system) {
    const std::vector<serial_ports::PortInfo> ports = system.List();
    std::vector<std::string> devices;
    for (int number = 1; number <= 4; ++number)
        devices.push_back(serial_ports::ChooseComPort(number, ports).device);
    return devices;
}

class ComNumbersTest : public ::testing::Test {
protected:
    // Declared before the machine so that it is built first and destroyed last: a KORVANE_COM1
    // from the developer's own shell is gone before anything is listed and returns only when the
    // test is over.
    ComVariables variables;
    FakeSystem system;
};

TEST_F(ComNumbersTest, NoAdapterAndOnlyLegacyPortsNameNothing) {
    // Type 0 means no UART, and tty1 has no device link, so all three nodes exist under /dev and
    // none of them takes a number.
    system.AddUart("ttyS0", "0");
    system.AddUart("ttyS1", "0");
    system.AddVirtualTty("tty1");
    EXPECT_EQ(ComOneToFour(system), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(ComNumbersTest, OneAdapterIsComOne) {
    system.AddUart("ttyS0", "0");
    system.PlugUsb(Ftdi("ttyUSB0"));
    EXPECT_EQ(ComOneToFour(system),
              (std::vector<std::string>{system.Device("ttyUSB0"), "", "", ""}));
}

// Node numbers do not decide between adapters: the FTDI one is ttyUSB1 and still comes first. Then
// ttyS0 takes COM 3, and ttyS1, with type 0, is skipped without using up a number, so ttyS2 is COM
// 4.
TEST_F(ComNumbersTest, AdaptersByTheirNamesThenOnBoardPortsWithAUart) {
    system.AddUart("ttyS0", "4");
    system.AddUart("ttyS1", "0");
    system.AddUart("ttyS2", "4");
    system.PlugUsb(Cp2102("ttyUSB0"));
    system.PlugUsb(Ftdi("ttyUSB1"));
    EXPECT_EQ(ComOneToFour(system),
              (std::vector<std::string>{system.Device("ttyUSB1"), system.Device("ttyUSB0"),
                                        system.Device("ttyS0"), system.Device("ttyS2")}));
}

// The FTDI adapter comes back as ttyUSB2 after the other one took ttyUSB0: it is still COM 1.
TEST_F(ComNumbersTest, AReplugggedAdapterKeepsItsNumber) {
    system.PlugUsb(Ftdi("ttyUSB0"));
    system.PlugUsb(Cp2102("ttyUSB1"));
    const std::vector<std::string> before = ComOneToFour(system);
    // Both must go before either returns: the second adapter takes over the name ttyUSB0, and
    // creating a link that still exists would throw.
    system.Unplug("ttyUSB0");
    system.Unplug("ttyUSB1");
    system.PlugUsb(Cp2102("ttyUSB0"));
    system.PlugUsb(Ftdi("ttyUSB2"));
    EXPECT_EQ(before, (std::vector<std::string>{system.Device("ttyUSB0"), system.Device("ttyUSB1"),
                                                "", ""}));
    EXPECT_EQ(ComOneToFour(system), (std::vector<std::string>{system.Device("ttyUSB2"),
                                                              system.Device("ttyUSB0"), "", ""}));
}

TEST_F(ComNumbersTest, AnAdapterPluggedInLaterIsFoundAtTheNextLook) {
    system.AddUart("ttyS0");
    EXPECT_EQ(ComOneToFour(system), (std::vector<std::string>{system.Device("ttyS0"), "", "", ""}));
    system.PlugUsb(Ftdi("ttyUSB0"));
    EXPECT_EQ(ComOneToFour(system),
              (std::vector<std::string>{system.Device("ttyUSB0"), system.Device("ttyS0"), "", ""}));
}

// A variable always wins; the numbers it leaves free take the ports it did not name.
TEST_F(ComNumbersTest, VariablesOverTheMachinesPorts) {
    system.PlugUsb(Ftdi("ttyUSB0"));
    system.PlugUsb(Cp2102("ttyUSB1"));
    const std::string ftdi = system.Device("ttyUSB0");
    const std::string cp2102 = system.Device("ttyUSB1");
    // The by-id row gets back the variable's own text, yet the link is recognised as the second
    // adapter, so that adapter is not numbered again and COM 2 goes to the first. In the COM 9 row
    // the named adapter is likewise no longer free, although none of the four numbers looked at
    // leads to it, so the second adapter becomes COM 1.
    const struct {
        const char* what;
        std::vector<std::pair<int, std::string>> set;
        std::vector<std::string> expected;
    } cases[] = {
        {"none", {}, {ftdi, cp2102, "", ""}},
        {"a pty as COM 1", {{1, "/dev/pts/7"}}, {"/dev/pts/7", ftdi, cp2102, ""}},
        {"the second adapter as COM 1", {{1, cp2102}}, {cp2102, ftdi, "", ""}},
        {"by its by-id name",
         {{1,
           system.ById("usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0")}},
         {system.ById("usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0"),
          ftdi, "", ""}},
        {"COM 2 only", {{2, "/dev/pts/7"}}, {ftdi, "/dev/pts/7", cp2102, ""}},
        {"COM 4 names the first adapter", {{4, ftdi}}, {cp2102, "", "", ftdi}},
        {"an empty variable is unset", {{1, ""}}, {ftdi, cp2102, "", ""}},
        {"COM 9 is past the box", {{9, ftdi}}, {cp2102, "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row with no variable set and removes the row's variables at the end of the
        // pass; without it COM 1 from one row would still be set in the next.
        ComVariables fresh;
        for (const auto& [number, device] : c.set)
            fresh.Set(number, device);
        EXPECT_EQ(ComOneToFour(system), c.expected);
    }
}

// A port is plugged in so that the empty answer comes from the number being out of range and not
// from an empty machine.
TEST_F(ComNumbersTest, NumbersOutsideTheRangeNameNothing) {
    system.PlugUsb(Ftdi("ttyUSB0"));
    for (int number : {0, -1, com_names::kMaxComNumber + 1})
        EXPECT_EQ(serial_ports::ChooseComPort(number, system.List()).device, "") << number;
}

// A variable of a number written wrong gives no number a device and is named for a person; the
// highest number Windows gives is one of ours as well, and what it leaves free numbers on.
TEST_F(ComNumbersTest, VariablesOfNoNumberArePassedOverAndNamed) {
    system.PlugUsb(Ftdi("ttyUSB0"));
    system.PlugUsb(Cp2102("ttyUSB1"));
    // Of these six only the three with digits after KORVANE_COM are reported. X, com2 in small
    // letters and the bare prefix are passed over in silence, and no number gets /dev/pts/99.
    for (const char* name : {"KORVANE_COM0", "KORVANE_COM01", "KORVANE_COM4097", "KORVANE_COMX",
                             "KORVANE_com2", "KORVANE_COM"})
        variables.SetNamed(name, "/dev/pts/99");
    variables.Set(com_names::kMaxComNumber, system.Device("ttyUSB1"));
    EXPECT_EQ(serial_ports::IgnoredComVariables(),
              (std::vector<std::string>{"KORVANE_COM0", "KORVANE_COM01", "KORVANE_COM4097"}));
    const std::vector<serial_ports::PortInfo> ports = system.List();
    EXPECT_EQ(ComOneToFour(system),
              (std::vector<std::string>{system.Device("ttyUSB0"), "", "", ""}));
    EXPECT_EQ(serial_ports::ChooseComPort(com_names::kMaxComNumber, ports).device,
              system.Device("ttyUSB1"));
    // ComNumberOf goes the other way, from a port to its number, and has to agree with
    // ChooseComPort over the same list, variables included.
    EXPECT_EQ(serial_ports::ComNumberOf(ports[1], ports), com_names::kMaxComNumber);
    EXPECT_EQ(serial_ports::ComNumberOf(ports[0], ports), 1);
}

TEST_F(ComNumbersTest, WhatEachNumberNamesForAPerson) {
    system.PlugUsb(Ftdi("ttyUSB0"));
    system.StartProcess(9000001, "ModemManager", {system.Device("ttyUSB0")});
    // An ordinary file stands for the pty. It has to exist, because a device that a variable names
    // but that is not there is described as not present, as in the last row.
    const std::string pty = system.Device("pts-7");
    std::filesystem::create_directories(system.Root().dev);
    { std::ofstream touch(pty); }
    const struct {
        const char* what;
        std::vector<std::pair<int, std::string>> set;
        int number;
        std::string description;
    } cases[] = {
        {"a listed port held by another program",
         {},
         1,
         system.Device("ttyUSB0") +
             " — FTDI FT232R USB UART, serial A12345; in use: ModemManager (pid 9000001) has it "
             "open"},
        {"nothing behind the number", {}, 2, "no serial port behind COM2"},
        {"a variable naming a pty", {{1, pty}}, 1, pty + " (set by KORVANE_COM1)"},
        {"a variable naming a listed port",
         {{3, system.Device("ttyUSB0")}},
         3,
         system.Device("ttyUSB0") +
             " — FTDI FT232R USB UART, serial A12345 (set by KORVANE_COM3); in use: ModemManager "
             "(pid 9000001) has it open"},
        {"a variable naming nothing",
         {{2, "/dev/ttyUSB9"}},
         2,
         "/dev/ttyUSB9 (set by KORVANE_COM2), not present"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComVariables fresh;
        for (const auto& [number, device] : c.set)
            fresh.Set(number, device);
        const auto choice = serial_ports::ChooseComPort(c.number, system.List());
        // The text runs device, label, variable, holders. The pty is not in the list and so has no
        // label, while a listed port keeps its label and holder even when a variable names it.
        EXPECT_EQ(serial_ports::DescribeComPort(choice), c.description);
    }
}

}  // namespace

// Sync bytes must never go into the kernel's console: its port gets no number of its own, and
// what a number names says where it went.
TEST_F(ComNumbersTest, TheKernelsConsoleHasNoNumberUnlessAVariableNamesIt) {
    system.PlugUsb(Ftdi("ttyUSB0"));
    system.AddUart("ttyS0");
    system.AddUart("ttyS1");
    // ttyS0 is now a console, so the numbering steps over it and ttyS1 becomes COM 2. That leaves
    // COM 3 as the first empty number, and its description explains where ttyS0 went.
    system.SetConsoles("tty0 ttyS0");
    const std::string s0 = system.Device("ttyS0");
    EXPECT_EQ(ComOneToFour(system),
              (std::vector<std::string>{system.Device("ttyUSB0"), system.Device("ttyS1"), "", ""}));
    EXPECT_EQ(serial_ports::DescribeComPort(serial_ports::ChooseComPort(3, system.List())),
              "no serial port behind COM3; " + s0 +
                  " carries the kernel's console and has no COM number (KORVANE_COM3 can name it)");
    variables.Set(3, s0);
    EXPECT_EQ(ComOneToFour(system),
              (std::vector<std::string>{system.Device("ttyUSB0"), system.Device("ttyS1"), s0, ""}));
    EXPECT_EQ(serial_ports::DescribeComPort(serial_ports::ChooseComPort(3, system.List())),
              s0 + " — serial port (serial8250), the kernel's console (set by KORVANE_COM3)");
    // Once a variable has given the console a number there is nothing left to explain, so COM 4
    // gets the short answer.
    EXPECT_EQ(serial_ports::DescribeComPort(serial_ports::ChooseComPort(4, system.List())),
              "no serial port behind COM4");
}

TEST_F(ComNumbersTest, TheVariablesAreListedWhateverTheyName) {
    system.PlugUsb(Ftdi("ttyUSB0"));
    // The order of setting does not matter: the result is by number, 1, 2, 7. A device outside the
    // list keeps its text and has no port attached.
    variables.Set(2, "/dev/pts/42");
    variables.Set(1, system.Device("ttyUSB0"));
    variables.Set(7, "/nonexistent/ttyUSB9");
    const std::vector<serial_ports::ComPortChoice> set =
        serial_ports::ComPortsSetByVariables(system.List());
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set[0].number, 1);
    EXPECT_TRUE(set[0].port.has_value());
    EXPECT_EQ(set[1].device, "/dev/pts/42");
    EXPECT_FALSE(set[1].port.has_value());
    EXPECT_EQ(set[2].variable, "KORVANE_COM7");
}
