// SPDX-License-Identifier: MIT
// Windows' list of COM ports, from the strings SetupAPI and the serial device map give for
// common adapters and ports: what each port is, one port per COM name, and their order.
#include <gtest/gtest.h>

#include "platform/serial_ports/com_numbers.h"
#include "platform/serial_ports/src/port_ids_windows.h"
#include "platform/serial_ports/src/port_order.h"

namespace {

using serial_ports::PortInfo;
using serial_ports::WindowsPortRecord;

// The tree above a USB adapter on a typical PC: its hub, the controller and the root.
std::vector<std::string> Above(std::vector<std::string> ids) {
    for (const char* id : {"USB\\ROOT_HUB30\\4&1B2C3D4E&0&0",
                           "PCI\\VEN_8086&DEV_A36D&SUBSYS_85F71043&REV_10\\3&11583659&0&A0",
                           "ACPI\\PNP0A08\\0", "HTREE\\ROOT\\0"})
        ids.push_back(id);
    return ids;
}

WindowsPortRecord FtdiOnItsBus() {
    return {
        "COM7",
        "USB Serial Port (COM7)",
        "FTSER2K",
        {"FTDIBUS\\COMPORT&VID_0403&PID_6001"},
        Above({"FTDIBUS\\VID_0403+PID_6001+A600ABCDA\\0000", "USB\\VID_0403&PID_6001\\A600ABCD"}),
        ""};
}

WindowsPortRecord Ch340WithoutSerial() {
    return {"COM3",
            "USB-SERIAL CH340 (COM3)",
            "CH341SER_A64",
            {"USB\\VID_1A86&PID_7523&REV_0264", "USB\\VID_1A86&PID_7523"},
            Above({"USB\\VID_1A86&PID_7523\\5&2A3C1F2&0&2"}),
            ""};
}

WindowsPortRecord Cp2102() {
    return {"COM4",
            "Silicon Labs CP210x USB to UART Bridge (COM4)",
            "silabser",
            {"USB\\VID_10C4&PID_EA60&REV_0100", "USB\\VID_10C4&PID_EA60"},
            Above({"USB\\VID_10C4&PID_EA60\\0001"}),
            ""};
}

// A CDC-ACM function of a composite device: the serial number is its parent's.
WindowsPortRecord CdcInterface() {
    return {"COM12",
            "USB Serial Device (COM12)",
            "usbser",
            {"USB\\VID_2E8A&PID_000A&REV_0100&MI_00", "USB\\VID_2E8A&PID_000A&MI_00"},
            Above({"USB\\VID_2E8A&PID_000A&MI_00\\6&2C2E2B7F&0&0000",
                   "USB\\VID_2E8A&PID_000A\\E660583883724A32"}),
            ""};
}

WindowsPortRecord OnBoardUart() {
    return {"COM1",
            "Communications Port (COM1)",
            "Serial",
            {"ACPI\\PNP0501", "*PNP0501"},
            {"ACPI\\PNP0501\\1", "ACPI\\PNP0A08\\0", "HTREE\\ROOT\\0"},
            ""};
}

WindowsPortRecord BluetoothLink() {
    return {
        "COM6",
        "Standard Serial over Bluetooth link (COM6)",
        "BTHMODEM",
        {"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002"},
        {"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\\7&1F2E3D4C&0&000000000000_"
         "00000000"},
        ""};
}

// A port only the serial device map lists: how Wine shows the ports it maps to Linux devices.
WindowsPortRecord DeviceMapOnly(const std::string& port, const std::string& object) {
    return {port, "", "", {}, {}, object};
}

TEST(WindowsPortsTest, EachPortAsTheDeviceIdsDescribeIt) {
    const struct {
        WindowsPortRecord record;
        std::string name, driver, byId, vendorId, productId, serial, label;
        bool usb;
    } cases[] = {
        {FtdiOnItsBus(), "COM7", "FTSER2K", "USB\\VID_0403&PID_6001\\A600ABCD", "0403", "6001",
         "A600ABCD", "USB Serial Port", true},
        {Ch340WithoutSerial(), "COM3", "CH341SER_A64", "USB\\VID_1A86&PID_7523\\5&2A3C1F2&0&2",
         "1a86", "7523", "", "USB-SERIAL CH340", true},
        {Cp2102(), "COM4", "silabser", "USB\\VID_10C4&PID_EA60\\0001", "10c4", "ea60", "0001",
         "Silicon Labs CP210x USB to UART Bridge", true},
        {CdcInterface(), "COM12", "usbser", "USB\\VID_2E8A&PID_000A\\E660583883724A32", "2e8a",
         "000a", "E660583883724A32", "USB Serial Device", true},
        {OnBoardUart(), "COM1", "Serial", "", "", "", "", "Communications Port", false},
        {BluetoothLink(), "COM6", "BTHMODEM", "", "", "", "", "Standard Serial over Bluetooth link",
         false},
        {DeviceMapOnly("COM5", "\\Device\\Serial4"), "COM5", "Serial", "", "", "", "",
         "serial port (Serial)", false},
        {DeviceMapOnly("com10", "\\Device\\VCP0"), "COM10", "VCP", "", "", "", "",
         "serial port (VCP)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.portName);
        const PortInfo port = serial_ports::PortFromRecord(c.record);
        EXPECT_EQ(port.name, c.name);
        EXPECT_EQ(port.device, c.name);
        EXPECT_EQ(port.driver, c.driver);
        EXPECT_EQ(port.usb, c.usb);
        EXPECT_EQ(port.byId, c.byId);
        EXPECT_EQ(port.vendorId, c.vendorId);
        EXPECT_EQ(port.productId, c.productId);
        EXPECT_EQ(port.serial, c.serial);
        EXPECT_EQ(serial_ports::PortLabel(port), c.label);
    }
}

// Without its USB parent (a tree Windows could not walk), FTDI's own bus ID still carries the
// serial number, followed by the letter of the chip's channel.
TEST(WindowsPortsTest, FtdiBusIdAloneGivesTheSerialNumber) {
    WindowsPortRecord record = FtdiOnItsBus();
    record.instanceIds = {"FTDIBUS\\VID_0403+PID_6001+A600ABCDA\\0000"};
    const PortInfo port = serial_ports::PortFromRecord(record);
    EXPECT_TRUE(port.usb);
    EXPECT_EQ(port.vendorId, "0403");
    EXPECT_EQ(port.serial, "A600ABCD");
}

// A VID_ inside another word, or without four hex digits, is no vendor id.
TEST(WindowsPortsTest, OnlyWholeIdPartsCount) {
    WindowsPortRecord record = OnBoardUart();
    record.hardwareIds = {"ROOT\\XVID_0403&PID_6001", "ROOT\\VID_04&PID_6001",
                          "ROOT\\VID_0403&PID_60012"};
    EXPECT_FALSE(serial_ports::PortFromRecord(record).usb);
}

TEST(WindowsPortsTest, OnePortPerComNameAndOnlyComPorts) {
    const std::vector<WindowsPortRecord> records = {
        Cp2102(),
        {"LPT1", "Printer Port (LPT1)", "Parport", {"ACPI\\PNP0400"}, {"ACPI\\PNP0400\\0"}, ""},
        DeviceMapOnly("COM4", "\\Device\\Silabser0"),
        DeviceMapOnly("COM5", "\\Device\\Serial4"),
    };
    const std::vector<PortInfo> ports = serial_ports::PortsFromRecords(records);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].name, "COM4");
    EXPECT_EQ(ports[0].driver, "silabser");  // Plug and Play's record, not the map's copy
    EXPECT_EQ(ports[1].name, "COM5");
}

// The window's numbering on Windows: adapters first, by the ids that name them (so a replugged
// adapter keeps its number), then the other ports by COM number, COM2 before COM10.
TEST(WindowsPortsTest, NumberedAsOnLinux) {
    std::vector<PortInfo> ports = serial_ports::PortsFromRecords(
        {OnBoardUart(), DeviceMapOnly("COM10", "\\Device\\VCP0"), CdcInterface(),
         DeviceMapOnly("COM2", "\\Device\\Serial1"), FtdiOnItsBus(), Ch340WithoutSerial()});
    serial_ports::SortForNumbering(&ports);
    std::vector<std::string> order;
    for (const PortInfo& port : ports)
        order.push_back(port.name);
    EXPECT_EQ(order, (std::vector<std::string>{"COM7", "COM3", "COM12", "COM1", "COM2", "COM10"}));
    EXPECT_EQ(serial_ports::ChooseComPort(1, ports).device, "COM7");
    EXPECT_EQ(serial_ports::ComNumberOf(ports[3], ports), 4);
}

TEST(WindowsPortsTest, PortNamesCompareWithoutCaseOrNamespace) {
    for (const char* name : {"COM7", "com7", "\\\\.\\COM7", "\\\\?\\com7"})
        EXPECT_EQ(serial_ports::CanonicalPortName(name), "COM7") << name;
}

}  // namespace
