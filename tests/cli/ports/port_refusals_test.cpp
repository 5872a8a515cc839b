// SPDX-License-Identifier: MIT
// What turns a port away before a run, on a machine made of files, and the hint for a port
// another user's process may not open.
#include <gtest/gtest.h>

#include "cli/ports/PortRefusals.h"
#include "tests/platform/serial_ports/fake_system.h"

namespace {

using cli::DeviceAccess;
using cli::PortNeeds;
using ports_test::FakeSystem;

TEST(PortRefusalsTest, TheConsoleOnlyWithForce) {
    FakeSystem system;
    system.AddUart("ttyS0");
    system.SetConsoles("ttyS0");
    const std::string console = system.Device("ttyS0");
    EXPECT_EQ(cli::CheckBeforeOpen(console, PortNeeds{}, system.Root()),
              "the kernel's console is on this port, and sync bytes would go into it; --force "
              "flashes it all the same");
    PortNeeds forced;
    forced.consoleAllowed = true;
    // Past the console, the files of a fake machine are no terminals: the next check speaks.
    EXPECT_EQ(cli::CheckBeforeOpen(console, forced, system.Root()),
              "not a serial device (a regular file)");
}

TEST(PortRefusalsTest, TheGroupHintOnlyWhereTheGroupCouldOpenThePort) {
    const std::string join =
        "; add yourself to the dialout group (sudo usermod -aG dialout $USER) and log in again";
    const struct {
        const char* what;
        DeviceAccess access;
        std::string hint;
    } cases[] = {
        {"root's own device", {"", false, false, false}, ""},
        {"the group may not write", {"dialout", false, false, false}, ""},
        {"the group could open it", {"dialout", true, false, false}, join},
        {"another system's group",
         {"uucp", true, false, false},
         "; add yourself to the uucp group (sudo usermod -aG uucp $USER) and log in again"},
        {"a member since this session began",
         {"dialout", true, false, true},
         "; you are in the dialout group, but this session began before that: log in again"},
        {"already in the group", {"dialout", true, true, true}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::PermissionHint(c.access), c.hint) << c.what;
}

}  // namespace
