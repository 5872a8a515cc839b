// SPDX-License-Identifier: MIT
// What turns a port away before a run, on a machine made of files, and the hint for a port
// another user's process may not open.
#include <gtest/gtest.h>

#include <filesystem>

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

// /dev/tty and /dev/console stand for another terminal, found by their device numbers (a link
// too), --force or not. The machine's own nodes are looked at, never opened.
TEST(PortRefusalsTest, TerminalAliasesAreNoPortsOfTheirOwn) {
    FakeSystem system;
    system.AddUart("ttyS0");
    system.SetConsoles("tty0 ttyS0");
    system.SetControllingTerminal(137, 4);  // the 260th pseudo-terminal
    const std::string link = system.Device("my-terminal");
    std::filesystem::create_directories(system.Root().dev);
    std::filesystem::create_symlink("/dev/tty", link);
    const std::string refusal = "names no port of its own: name the device it stands for (";
    const std::string controlling = refusal +
                                    "the controlling terminal of the program that opens it, now " +
                                    system.Device("pts/260") + ")";
    PortNeeds forced;
    forced.consoleAllowed = true;
    const struct {
        std::string path;
        PortNeeds needs;
        std::string says;
    } cases[] = {
        {"/dev/tty", PortNeeds{}, controlling},
        {link, PortNeeds{}, controlling},
        {"/dev/console", PortNeeds{},
         refusal + "the kernel's console, now " + system.Device("ttyS0") + ")"},
        {"/dev/console", forced,
         refusal + "the kernel's console, now " + system.Device("ttyS0") + ")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::CheckBeforeOpen(c.path, c.needs, system.Root()), c.says) << c.path;
    system.SetControllingTerminal(0, 0);
    EXPECT_EQ(cli::CheckBeforeOpen("/dev/tty", PortNeeds{}, system.Root()),
              refusal + "the controlling terminal of the program that opens it, none now)");
}

// Busy: who holds the port, or what nobody holding it while its exclusive flag is up means.
TEST(PortRefusalsTest, ABusyPortSaysWhoHoldsItOrWhyNobodyDoes) {
    const std::string open = "held by another program (Device or resource busy)";
    serial_ports::PortHolder minicom;
    minicom.pid = 901;
    minicom.command = "minicom";
    minicom.hasOpen = true;
    const struct {
        const char* what;
        cli::BusyFacts facts;
        std::string says;
    } cases[] = {
        {"a holder",
         {{minicom}, true, false, true},
         "held by another program: minicom (pid 901) has it open"},
        {"a lock held without a flag", {{}, false, false, false}, open},
        {"a pseudo-terminal whose holder was killed",
         {{}, true, true, false},
         "its exclusive flag is up, but no program has it open: a program that ended while it "
         "held the port (killed) left the flag, which a pseudo-terminal keeps while its other "
         "side is open; restart the program on that side, or clear the flag as root (TIOCNXCL: "
         "man korvane-cli shows how)"},
        {"a port whose holder this user cannot see",
         {{}, true, false, false},
         open + "; no program of yours has it open: another user's may (sudo korvane-cli ports "
                "names it)"},
        {"a port root sees nobody on",
         {{}, true, false, true},
         open + "; no program is seen to have it open"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::BusyText(c.facts, open), c.says) << c.what;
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
