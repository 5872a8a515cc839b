// SPDX-License-Identifier: MIT
// Which device a COM name opens.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/serial_ports/com_numbers.h"
#include "platform/win32/comm/src/comm_names.h"
#include "tests/support/pty_pair.h"

namespace {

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
