// SPDX-License-Identifier: MIT
// What the listing finds on a machine: which ttys are ports, what is known of each, the order.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>

#include "tests/platform/serial_ports/fake_system.h"

namespace {

using ports_test::FakeSystem;
using ports_test::UsbAdapter;
using serial_ports::PortInfo;

// Listing tests fill a FakeSystem with adapters, UARTs and consoles, ask it for its ports and
// compare the result by position. Whatever a listing should show must therefore be added before
// List is called, and names are asserted before entries are read by index. Descriptions are tested
// on records filled in by hand, without any system behind them. The last test leaves the fake
// behind and looks at real paths, with a temporary file and a pseudo-terminal made for it.
UsbAdapter Ftdi() {
    return {"ttyUSB0", "ftdi_sio",        "0403",   "6001",
            "FTDI",    "FT232R USB UART", "A12345", "usb-FTDI_FT232R_USB_UART_A12345-if00-port0",
            "1-2"};
}

// Keeps the listing's order and any duplicates, so one comparison checks which ports were found,
// how often and in what sequence.
std::vector<std::string> Names(const std::vector<PortInfo>& ports) {
    std::vector<std::string> names;
    for (const PortInfo& port : ports)
        names.push_back(port.name);
    return names;
}

TEST(PortListingTest, EachKindOfPortWithWhatIsKnownOfIt) {
    FakeSystem system;
    system.PlugUsb(Ftdi());
    // A CH340 has no serial number and the kernel gives no manufacturer; udev names it anyway.
    system.PlugUsb({"ttyUSB1", "ch341", "1A86", "7523", "", "USB Serial", "",
                    "usb-1a86_USB_Serial-if00-port0", "1-3"});
    system.PlugUsb({"ttyACM0", "cdc_acm", "2341", "0043", "Arduino (www.arduino.cc)", "Uno", "8503",
                    "usb-Arduino__www.arduino.cc__0043_8503-if00", "3-1.4"});
    system.AddUart("ttyS0");
    // This UART uses the direct layout while ttyS0 takes the default one; the driver name must be
    // found in both.
    system.AddUart("ttyAMA0", "91", "uart-pl011", FakeSystem::UartLayout::kDirect);

    const std::vector<PortInfo> ports = system.List();
    // By-id names decide the USB order: "usb-1a86" sorts before "usb-Arduino" and "usb-FTDI", so
    // ttyUSB1 precedes ttyUSB0. A mismatch has to end the test here, because the loop below is
    // bounded by ports and would index past the five expected rows if more were listed.
    ASSERT_EQ(Names(ports),
              (std::vector<std::string>{"ttyUSB1", "ttyACM0", "ttyUSB0", "ttyAMA0", "ttyS0"}));
    const struct {
        std::string device, byId, driver;
        bool usb;
        // Here product is the USB id and productName the text; PortInfo calls them productId and
        // product.
        std::string vendor, product, manufacturer, productName, serial;
    } expected[] = {
        {system.Device("ttyUSB1"), system.ById("usb-1a86_USB_Serial-if00-port0"), "ch341", true,
         "1a86", "7523", "", "USB Serial", ""},
        {system.Device("ttyACM0"), system.ById("usb-Arduino__www.arduino.cc__0043_8503-if00"),
         "cdc_acm", true, "2341", "0043", "Arduino (www.arduino.cc)", "Uno", "8503"},
        {system.Device("ttyUSB0"), system.ById("usb-FTDI_FT232R_USB_UART_A12345-if00-port0"),
         "ftdi_sio", true, "0403", "6001", "FTDI", "FT232R USB UART", "A12345"},
        {system.Device("ttyAMA0"), "", "uart-pl011", false, "", "", "", "", ""},
        {system.Device("ttyS0"), "", "serial8250", false, "", "", "", "", ""},
    };
    for (size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(ports[i].name);
        EXPECT_EQ(ports[i].device, expected[i].device);
        EXPECT_EQ(ports[i].byId, expected[i].byId);
        EXPECT_EQ(ports[i].driver, expected[i].driver);
        EXPECT_EQ(ports[i].usb, expected[i].usb);
        // The CH340 was plugged in as "1A86" and is expected as "1a86": ids are listed in lower
        // case.
        EXPECT_EQ(ports[i].vendorId, expected[i].vendor);
        EXPECT_EQ(ports[i].productId, expected[i].product);
        EXPECT_EQ(ports[i].manufacturer, expected[i].manufacturer);
        EXPECT_EQ(ports[i].product, expected[i].productName);
        EXPECT_EQ(ports[i].serial, expected[i].serial);
        EXPECT_TRUE(ports[i].holders.empty());
    }
}

TEST(PortListingTest, TtysWithNothingBehindThemAreNoPorts) {
    FakeSystem system;
    system.AddVirtualTty("tty0");
    system.AddVirtualTty("ptmx");
    system.AddUart("ttyS0", "0");  // reserved by the kernel, no UART
    system.AddUart("ttyS1", "0");
    EXPECT_TRUE(system.List().empty());

    system.AddUart("ttyS2", "4");  // a 16550A
    // The same system now yields a port, which shows that the empty result above came from the
    // ttys themselves and that a later List sees what was added since.
    EXPECT_EQ(Names(system.List()), std::vector<std::string>{"ttyS2"});
}

TEST(PortListingTest, AMachineWithoutTheseFoldersHasNoPorts) {
    // All four folders are missing. That must count as finding nothing, since an exception would
    // fail the test.
    serial_ports::SystemRoot nowhere{"/nonexistent/sys", "/nonexistent/dev", "/nonexistent/proc",
                                     "/nonexistent/lock"};
    EXPECT_TRUE(serial_ports::ListSerialPorts(nowhere).empty());
}

// USB adapters come first, by by-id name; an adapter without one (no udev) after those with
// one; then the rest, numbers compared as numbers.
TEST(PortListingTest, OrderForNumbering) {
    FakeSystem system;
    // The UARTs go in before the adapters, and ttyS10 before ttyS2, so the order of adding cannot
    // produce the expected list. Comparing as text would also put ttyS10 first, because '1' sorts
    // before '2'.
    system.AddUart("ttyS10");
    system.AddUart("ttyS2");
    system.AddUart("ttyAMA0", "91", "uart-pl011");
    system.PlugUsb({"ttyUSB0", "cp210x", "10c4", "ea60", "Silicon Labs", "CP2102", "0001",
                    "usb-Silicon_Labs_CP2102_0001-if00-port0", "1-1"});
    system.PlugUsb({"ttyUSB1", "ftdi_sio", "0403", "6001", "FTDI", "FT232R", "B2",
                    "usb-FTDI_FT232R_B2-if00-port0", "1-2"});
    // With no by-id name to sort on, this adapter follows the other two but still precedes the
    // UARTs.
    system.PlugUsb({"ttyUSB2", "ch341", "1a86", "7523", "", "USB Serial", "", "", "1-3"});
    EXPECT_EQ(Names(system.List()), (std::vector<std::string>{"ttyUSB1", "ttyUSB0", "ttyUSB2",
                                                              "ttyAMA0", "ttyS2", "ttyS10"}));
}

TEST(PortListingTest, DescriptionsForAPerson) {
    PortInfo ftdi;
    ftdi.device = "/dev/ttyUSB0";
    ftdi.usb = true;
    ftdi.vendorId = "0403";
    ftdi.productId = "6001";
    PortInfo uart;
    uart.device = "/dev/ttyS0";
    uart.driver = "serial8250";
    // A product that already starts with the manufacturer is not prefixed again: "Silicon Labs"
    // with "Silicon Labs CP2102" gives the product alone. The ids, as in "USB 0403:6001", stand in
    // only when both names are missing, and a serial is appended to either form. A port that is
    // not USB shows its driver instead.
    const struct {
        std::string manufacturer, product, serial;
        const PortInfo& base;
        std::string description;
    } cases[] = {
        {"FTDI", "FT232R USB UART", "A12345", ftdi,
         "/dev/ttyUSB0 — FTDI FT232R USB UART, serial A12345"},
        {"Silicon Labs", "Silicon Labs CP2102", "", ftdi, "/dev/ttyUSB0 — Silicon Labs CP2102"},
        {"", "USB Serial", "", ftdi, "/dev/ttyUSB0 — USB Serial"},
        {"QinHeng", "", "", ftdi, "/dev/ttyUSB0 — QinHeng"},
        {"", "", "", ftdi, "/dev/ttyUSB0 — USB 0403:6001"},
        {"", "", "X1", ftdi, "/dev/ttyUSB0 — USB 0403:6001, serial X1"},
        {"", "", "", uart, "/dev/ttyS0 — serial port (serial8250)"},
    };
    for (const auto& c : cases) {
        // A copy, because base refers to ftdi or uart, which several cases share; changing it in
        // place would carry one case's texts into the next.
        PortInfo port = c.base;
        port.manufacturer = c.manufacturer;
        port.product = c.product;
        port.serial = c.serial;
        EXPECT_EQ(serial_ports::DescribePort(port), c.description);
    }
}

}  // namespace

namespace {

TEST(PortListingTest, ThePortsTheKernelsConsoleIsOnAreMarked) {
    FakeSystem system;
    system.PlugUsb(Ftdi());
    system.AddUart("ttyS0");
    system.AddUart("ttyAMA0", "91", "uart-pl011", FakeSystem::UartLayout::kDirect);
    // The setting is a list separated by spaces. tty0 was never added as a device here, so it must
    // neither appear as a port nor keep ttyAMA0 from being marked.
    system.SetConsoles("tty0 ttyAMA0");
    const std::vector<PortInfo> ports = system.List();
    ASSERT_EQ(Names(ports), (std::vector<std::string>{"ttyUSB0", "ttyAMA0", "ttyS0"}));
    EXPECT_FALSE(ports[0].console);
    EXPECT_TRUE(ports[1].console);
    EXPECT_FALSE(ports[2].console);
    EXPECT_EQ(serial_ports::DescribePort(ports[1]),
              system.Device("ttyAMA0") + " — serial port (uart-pl011), the kernel's console");

    const std::string link = system.Device("serial0");  // as Raspberry Pi OS names it
    // "serial0" is not among the consoles, so the link is recognised only if it is followed to
    // ttyAMA0.
    std::filesystem::create_symlink(system.Device("ttyAMA0"), link);
    EXPECT_TRUE(serial_ports::IsKernelConsole(system.Device("ttyAMA0"), system.Root()));
    EXPECT_TRUE(serial_ports::IsKernelConsole(link, system.Root()));
    EXPECT_FALSE(serial_ports::IsKernelConsole(system.Device("ttyS0"), system.Root()));
    EXPECT_FALSE(serial_ports::IsKernelConsole("/nonexistent/tty", system.Root()));
}

TEST(PortListingTest, WithoutAConsoleNoPortIsOne) {
    FakeSystem system;
    system.AddUart("ttyS0");
    // SetConsoles is not called in this test. at() throws if the list is empty, so a port that was
    // not found fails the test instead of reading past the end.
    EXPECT_FALSE(system.List().at(0).console);
    EXPECT_FALSE(serial_ports::IsKernelConsole(system.Device("ttyS0"), system.Root()));
}

// What a path is, told without opening it, on this machine's own files.
TEST(PortListingTest, APathThatIsNoTerminalSaysWhatItIs) {
    // A writable array, since mkstemp replaces the X's in place with the name it chose.
    char file[] = "/tmp/korvane-not-a-port-XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    int master = -1, slave = -1;
    char pty[64] = {};
    // Stores the slave's path in pty. The cases below copy file and pty into strings, so both must
    // be filled in before the table is built.
    ASSERT_EQ(openpty(&master, &slave, pty, nullptr, nullptr), 0);
    const struct {
        std::string path, why;
    } cases[] = {
        {"/", "a directory"},          {file, "a regular file"},
        {"/dev/null", "a mem device"}, {pty, ""},
        {"/nonexistent/tty", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serial_ports::WhyNotATerminal(c.path), c.why) << c.path;
    // The pair stays open until the loop is done, because the slave's path disappears once the
    // master is closed.
    close(slave);
    close(master);
    unlink(file);
}

}  // namespace
