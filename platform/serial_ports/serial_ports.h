// SPDX-License-Identifier: MIT
// The serial ports of this machine: which there are, what is behind each, and who holds one.
//
// Principles. The kernel's view is read straight from sysfs (class/tty and the device tree
// below it), the stable names from /dev/serial/by-id, holders from the lock directory and from
// the open files every process lists under /proc. All four places are roots of a SystemRoot, so
// the same code runs on this machine and on a tree a test builds. Reading never changes anything
// and never opens a port: listing is safe while another program is using one.
//
// What counts as a port: a tty that has a device behind it (not a virtual console or a
// pseudo-terminal). A UART-style port that reports no UART (sysfs type 0, the legacy ttyS
// entries most PCs carry) is left out, since opening it leads nowhere.
//
// The order is the one users number ports by: USB adapters first, by their by-id names (which
// name the adapter, not the socket or the plug-in order, so they survive replugging), then the
// on-board ports in kernel order (ttyS0, ttyS1, ..., ttyS10).
//
// The kernel's console (console=ttyS0 on its command line, as on many servers and single-board
// computers) is a port like the others here, marked as such: whoever sends on it writes into
// the console, so callers keep it apart (no COM number of its own, no flash without asking).
//
// On Windows the same calls read Windows' own list (src/port_records_windows.cpp): SetupAPI for the
// ports of Plug and Play, the serial device map for the rest. A port's name and device are its
// COM name ("COM7"); a USB adapter's ids and serial number come from its device IDs, its by-id
// name is the instance ID of its USB device ("USB\VID_0403&PID_6001\A600ABCD"), which names the
// adapter as by-id names do, and Windows' friendly name is its product. The SystemRoot is not
// used there. Holders are not known by name: a port another program holds has one holder
// without a process id (pid 0), found by an open that asks for no access, and only when the
// listing is asked for holders; HoldersOf finds none, since no opener shares a port on Windows.
//
//   for (const serial_ports::PortInfo& port : serial_ports::ListSerialPorts())
//       std::cout << serial_ports::DescribePort(port) << '\n';
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SERIAL_PORTS_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SERIAL_PORTS_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace serial_ports {

// Where the kernel's and the system's views live; the default is this machine.
struct SystemRoot {
    std::string sysfs = "/sys";
    std::string dev = "/dev";
    std::string proc = "/proc";
    std::string lock = "/run/lock";
};

// Another process that has the port: it owns its lock file, has it open, or both. A reader that
// takes no lock (a modem manager probing a new port) shows up only by its open file.
struct PortHolder {
    pid_t pid = 0;
    std::string command;  // the process's name as the kernel gives it; may be empty
    bool holdsLock = false;
    bool hasOpen = false;
};

struct PortInfo {
    std::string name;    // kernel name: ttyUSB0 (Windows: COM7)
    std::string device;  // path under the dev root: /dev/ttyUSB0 (Windows: COM7)
    std::string byId;    // /dev/serial/by-id/... when udev made one, else empty (see above)
    std::string driver;  // ftdi_sio, cp210x, ch341, cdc_acm, serial8250, ... (Windows: its service)
    bool usb = false;
    // USB identity, empty for other ports. Ids are four lower-case hex digits.
    std::string vendorId;
    std::string productId;
    std::string manufacturer;
    std::string product;
    std::string serial;
    bool console = false;             // the kernel's console is on this port
    std::vector<PortHolder> holders;  // filled only when asked for
};

enum class Holders { kFind, kSkip };

// Every port of the machine under `root`, in the order above. Holders are looked up only when
// asked: it reads every process's file table, which the COM numbering does not need.
std::vector<PortInfo> ListSerialPorts(const SystemRoot& root = SystemRoot{},
                                      Holders holders = Holders::kFind);

// How far a search for holders goes: every holder of every port (for a listing), or the first
// of each, the pass over the processes ending as soon as every port has one (enough to warn).
enum class HolderSearch { kEvery, kFirst };

// Who else has the device at `path` (listed or not: a pseudo-terminal, a link), as the
// listing finds holders. Lock files are looked at only for devices directly in the dev root.
std::vector<PortHolder> HoldersOf(const std::string& path, const SystemRoot& root = SystemRoot{},
                                  HolderSearch search = HolderSearch::kEvery);
// The same for several devices in one pass over the processes, one list per path.
std::vector<std::vector<PortHolder>> HoldersOfEach(const std::vector<std::string>& paths,
                                                   const SystemRoot& root = SystemRoot{},
                                                   HolderSearch search = HolderSearch::kEvery);

// What kind of port it is, for a person: "FTDI FT232R USB UART", "USB 1a86:7523" for an
// adapter without strings, "serial port (serial8250)" for one that is not on USB.
std::string PortLabel(const PortInfo& port);

// The label and the serial number: "FTDI FT232R USB UART, serial A12345"; for the port the
// kernel's console is on, "serial port (serial8250), the kernel's console".
std::string PortSummary(const PortInfo& port);

// One line for a person: "/dev/ttyUSB0 — FTDI FT232R USB UART, serial A12345", with the
// holders after it when there are any.
std::string DescribePort(const PortInfo& port);

// "ModemManager (pid 812) has it open, minicom (pid 901) holds its lock"; empty without
// holders.
std::string DescribeHolders(const std::vector<PortHolder>& holders);

// Whether `path` leads to a port the kernel's console is on: one that
// root.sysfs/class/tty/console/active names, or /dev/console itself.
bool IsKernelConsole(const std::string& path, const SystemRoot& root = SystemRoot{});

// What `path` stands for when it is /dev/tty or /dev/console (by device number, so a link or a
// node of another name too), which lead to another terminal, one that changes with the process
// or the kernel: "the controlling terminal of the program that opens it, now /dev/ttyS0", "the
// kernel's console, now /dev/ttyS0". Empty for any other path (and on Windows).
std::string WhatAliasStandsFor(const std::string& path, const SystemRoot& root = SystemRoot{});

// Whether `path` leads to the slave of a pseudo-terminal (/dev/pts/N); false on Windows.
bool IsPseudoTerminal(const std::string& path);

// Why the file at `path` cannot be a serial port, found without opening it (opening some
// devices does things of its own): "a directory", "a regular file", "a FIFO", "a socket", "a
// block device", or "a mem device" for a character device sysfs files under another class than
// tty. Empty when it is a terminal, may be one (a character device sysfs does not know, as a
// pseudo-terminal), or is not there, which the open reports itself.
std::string WhyNotATerminal(const std::string& path, const SystemRoot& root = SystemRoot{});

// The name a device goes by once links are followed ("/dev/serial/by-id/usb-..." gives
// "/dev/ttyUSB0"; on Windows "com7" and "\\.\COM7" give "COM7"); `path` itself when that
// cannot be worked out.
std::string CanonicalDevice(const std::string& path);

// True when both paths name the same device (links followed, a device node by its number);
// false when either cannot be looked at.
bool SameDevice(const std::string& a, const std::string& b);

}  // namespace serial_ports

#endif
