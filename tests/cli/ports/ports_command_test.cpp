// SPDX-License-Identifier: MIT
// korvane-cli ports: the table a person reads and the JSON a script reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/ports/PortsCommand.h"
#include "tests/platform/serial_ports/fake_system.h"

namespace {

using ports_test::ComVariables;
using ports_test::FakeSystem;

std::string ListPorts(const FakeSystem& system, bool json) {
    std::ostringstream out;
    EXPECT_EQ(cli::RunPortsCommand(cli::PortsOptions{json}, out, system.Root()), 0);
    return out.str();
}

class PortsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.PlugUsb({"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A12345",
                        "usb-FTDI_FT232R_USB_UART_A12345-if00-port0", "1-1"});
        system.PlugUsb({"ttyUSB1", "ch341", "1a86", "7523", "", "", "", "", "1-2"});
        system.AddUart("ttyS0");
        system.AddUart("ttyS1", "0");
        system.StartProcess(9000001, "ModemManager", {system.Device("ttyUSB1")});
        system.StartProcess(9000002, "minicom", {system.Device("ttyUSB1")});
        system.WriteLockFile("ttyUSB1", "9000002\n");
    }

    ComVariables variables;
    FakeSystem system;
};

TEST_F(PortsCommandTest, ATableForAPerson) {
    const std::string usb0 = system.Device("ttyUSB0");
    const std::string usb1 = system.Device("ttyUSB1");
    const std::string s0 = system.Device("ttyS0");
    const std::string pad(usb0.size() - std::string("DEVICE").size(), ' ');
    // clang-format off
    EXPECT_EQ(ListPorts(system, false),
        "DEVICE" + pad + "  COM   DRIVER      USB ID     SERIAL  PRODUCT                   IN USE BY\n" +
        usb0 + "  COM1  ftdi_sio    0403:6001  A12345  FTDI FT232R USB UART      -\n" +
        "  by-id: " + system.ById("usb-FTDI_FT232R_USB_UART_A12345-if00-port0") + "\n" +
        usb1 + "  COM2  ch341       1a86:7523  -       USB 1a86:7523             ModemManager (9000001), minicom (9000002)\n" +
        s0 + "    COM3  serial8250  -          -       serial port (serial8250)  -\n");
    // clang-format on
}

TEST_F(PortsCommandTest, JsonParsedBack) {
    variables.Set(1, system.Device("ttyS0"));
    const nlohmann::json ports = nlohmann::json::parse(ListPorts(system, true));
    ASSERT_TRUE(ports.is_array());
    ASSERT_EQ(ports.size(), 3u);
    const nlohmann::json& ftdi = ports[0];
    EXPECT_EQ(ftdi["device"], system.Device("ttyUSB0"));
    EXPECT_EQ(ftdi["name"], "ttyUSB0");
    EXPECT_EQ(ftdi["by_id"], system.ById("usb-FTDI_FT232R_USB_UART_A12345-if00-port0"));
    EXPECT_EQ(ftdi["driver"], "ftdi_sio");
    EXPECT_EQ(ftdi["usb"], true);
    EXPECT_EQ(ftdi["vendor_id"], "0403");
    EXPECT_EQ(ftdi["product_id"], "6001");
    EXPECT_EQ(ftdi["manufacturer"], "FTDI");
    EXPECT_EQ(ftdi["product"], "FT232R USB UART");
    EXPECT_EQ(ftdi["serial"], "A12345");
    EXPECT_EQ(ftdi["com"], "COM2") << "KORVANE_COM1 took COM1";
    EXPECT_EQ(ftdi["holders"], nlohmann::json::array());

    const nlohmann::json& ch340 = ports[1];
    for (const char* absent : {"by_id", "manufacturer", "product", "serial"})
        EXPECT_TRUE(ch340[absent].is_null()) << absent;
    EXPECT_EQ(ch340["holders"], nlohmann::json::parse(R"([
                  {"pid": 9000001, "command": "ModemManager", "lock": false, "open": true},
                  {"pid": 9000002, "command": "minicom", "lock": true, "open": true}])"));

    const nlohmann::json& uart = ports[2];
    EXPECT_EQ(uart["usb"], false);
    EXPECT_TRUE(uart["vendor_id"].is_null());
    EXPECT_EQ(uart["com"], "COM1");
    EXPECT_EQ(uart["com_variable"], "KORVANE_COM1");
    for (const nlohmann::json& port : ports) {
        EXPECT_EQ(port["listed"], true);
        EXPECT_EQ(port["present"], true);
        EXPECT_EQ(port["console"], false);
    }
}

// What COMn names, also where that is no port of the machine: flash -p COMn opens it, and
// what flash turns away is said.
TEST_F(PortsCommandTest, EveryDeviceAVariableNamesIsShown) {
    system.SetConsoles("ttyS0");
    // The machine's /dev/null is a device of sysfs's mem class.
    const std::filesystem::path null = std::filesystem::path(system.Root().sysfs) / "dev/char/1:3";
    std::filesystem::create_directories(null);
    std::filesystem::create_symlink("../../../class/mem", null / "subsystem");
    variables.Set(1, "/dev/null");
    variables.Set(4, "/nonexistent/ttyUSB9");
    variables.Set(5, system.Device("ttyUSB1"));
    variables.Set(6, system.Root().sysfs);
    variables.Set(7, "/dev/tty");
    const std::string usb0 = system.Device("ttyUSB0");
    const std::string usb1 = system.Device("ttyUSB1");
    const std::string s0 = system.Device("ttyS0");
    const std::string pad(usb0.size() - std::string("DEVICE").size(), ' ');
    const std::string nullPad = "/dev/null" + std::string(usb0.size() - 9, ' ');
    const std::string gone = "/nonexistent/ttyUSB9" + std::string(usb0.size() - 20, ' ');
    const std::string folder =
        system.Root().sysfs + std::string(usb0.size() - system.Root().sysfs.size(), ' ');
    const std::string tty = "/dev/tty" + std::string(usb0.size() - 8, ' ');
    // clang-format off
    EXPECT_EQ(ListPorts(system, false),
        "DEVICE" + pad + "  COM   DRIVER      USB ID     SERIAL  PRODUCT                           IN USE BY\n" +
        usb0 + "  COM2  ftdi_sio    0403:6001  A12345  FTDI FT232R USB UART              -\n" +
        "  by-id: " + system.ById("usb-FTDI_FT232R_USB_UART_A12345-if00-port0") + "\n" +
        usb1 + "  COM5  ch341       1a86:7523  -       USB 1a86:7523                     ModemManager (9000001), minicom (9000002)\n" +
        "  COM5 set by KORVANE_COM5\n" +
        s0 + "    -     serial8250  -          -       serial port (serial8250)          -\n" +
        "  the kernel's console: no COM number of its own, and flash refuses it without --force\n" +
        nullPad + "  COM1  -           -          -       set by KORVANE_COM1               -\n" +
        "  KORVANE_COM1 names no serial port but a mem device: flash refuses it\n" +
        gone + "  COM4  -           -          -       set by KORVANE_COM4, not present  -\n" +
        folder + "  COM6  -           -          -       set by KORVANE_COM6               -\n" +
        "  KORVANE_COM6 names no serial port but a directory: flash refuses it\n" +
        tty + "  COM7  -           -          -       set by KORVANE_COM7               -\n" +
        "  KORVANE_COM7 names no serial port but /dev/tty, the controlling terminal of the program "
        "that opens it, none now: flash refuses it\n");
    // clang-format on
    const nlohmann::json ports = nlohmann::json::parse(ListPorts(system, true));
    ASSERT_EQ(ports.size(), 7u);
    EXPECT_EQ(ports[2]["console"], true);
    EXPECT_TRUE(ports[2]["com"].is_null());
    EXPECT_EQ(ports[3]["device"], "/dev/null");
    EXPECT_EQ(ports[3]["com"], "COM1");
    EXPECT_EQ(ports[3]["com_variable"], "KORVANE_COM1");
    EXPECT_EQ(ports[3]["listed"], false);
    EXPECT_TRUE(ports[3]["name"].is_null());
    EXPECT_EQ(ports[3]["not_a_port"], "a mem device");
    EXPECT_EQ(ports[4]["present"], false);
    EXPECT_TRUE(ports[4]["not_a_port"].is_null());
    EXPECT_EQ(ports[5]["not_a_port"], "a directory");
}

TEST(PortsCommandEmptyTest, NoPortIsNoFailure) {
    ComVariables variables;
    FakeSystem system;
    system.AddUart("ttyS0", "0");
    EXPECT_EQ(ListPorts(system, false), "no serial ports found\n");
    EXPECT_EQ(nlohmann::json::parse(ListPorts(system, true)), nlohmann::json::array());
}

TEST(PortsCommandEmptyTest, AnUnwritableOutputIsAFailure) {
    FakeSystem system;
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(cli::RunPortsCommand(cli::PortsOptions{}, out, system.Root()), 1);
}

}  // namespace
