// SPDX-License-Identifier: MIT
// Which device a COM name opens.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/serial_ports/com_numbers.h"
#include "platform/win32/comm/src/comm_names.h"
#include "tests/support/pty_pair.h"

namespace {

TEST(CommNamesTest, PortNumberOfAName) {
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"COM1", 1},        {"COM10", 10},
        {"\\\\.\\COM4", 4}, {"\\\\.\\COM255", 255},
        {"com3", 3},        {"CoM2", 2},
        {"COM0", 0},        {"COM01", 0},
        {"COM256", 0},      {"COM", 0},
        {"COM1 ", 0},       {"COM-1", 0},
        {"LPT1", 0},        {"\\\\.\\", 0},
        {"\\\\?\\COM1", 0}, {"", 0},
        {nullptr, 0},       {"COM99999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win32::ParseComPortName(c.name), c.number) << (c.name ? c.name : "(null)");
    }
}

// The numbering itself is tested on fixture machines with the port discovery; here only that
// the COM port API opens what that numbering names.
TEST(CommNamesTest, EnvironmentNamesTheDeviceElseTheMachinesPortInItsPlace) {
    unsetenv("KORVANE_COM1");
    unsetenv("KORVANE_COM10");
    EXPECT_EQ(win32::ComPortDevicePath(1), serial_ports::ComPortDevice(1));
    {
        serial_test::ScopedEnv usb("KORVANE_COM1", "/dev/ttyUSB0");
        EXPECT_EQ(win32::ComPortDevicePath(1), "/dev/ttyUSB0");
        serial_test::ScopedEnv other("KORVANE_COM10", "/dev/ttyACM3");
        EXPECT_EQ(win32::ComPortDevicePath(10), "/dev/ttyACM3") << "COM10 is not COM1";
    }
    serial_test::ScopedEnv empty("KORVANE_COM1", "");
    EXPECT_EQ(win32::ComPortDevicePath(1), serial_ports::ComPortDevice(1));
}

}  // namespace
