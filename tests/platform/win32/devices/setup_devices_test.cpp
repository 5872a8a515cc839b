// SPDX-License-Identifier: MIT
// The machine's serial ports through the setup API: one device for every COM number that names
// one, with its port name in its key and what the machine knows of it as friendly name, and the
// records checked for their size as Windows checks them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <string>

#include "platform/com_names/com_names.h"
#include "platform/serial_ports/com_numbers.h"
#include "platform/win32/api/setupapi.h"
#include "platform/win32/api/winbase.h"
#include "tests/support/pty_pair.h"

namespace {

using serial_test::PtyPair;
using serial_test::ScopedEnv;

std::string TextProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    DWORD size = 0;
    EXPECT_FALSE(
        SetupDiGetDeviceRegistryPropertyA(set, &device, property, nullptr, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::string text(size, '\0');
    DWORD type = REG_NONE;
    EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &device, property, &type,
                                                  reinterpret_cast<PBYTE>(&text[0]), size, &size));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    return text.c_str();
}

std::string PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    EXPECT_NE(key, static_cast<HKEY>(INVALID_HANDLE_VALUE));
    DWORD size = 0;
    if (RegQueryValueExA(key, "PortName", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        return "";  // a port without a COM number (the kernel's console)
    }
    std::string name(size, '\0');
    DWORD small = 2;
    EXPECT_EQ(RegQueryValueExA(key, "PortName", nullptr, nullptr,
                               reinterpret_cast<LPBYTE>(&name[0]), &small),
              ERROR_MORE_DATA);
    DWORD type = REG_NONE;
    const LONG found = RegQueryValueExA(key, "PortName", nullptr, &type,
                                        reinterpret_cast<LPBYTE>(&name[0]), &size);
    EXPECT_EQ(RegQueryValueExA(key, "Other", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    return found == ERROR_SUCCESS && type == REG_SZ ? name.c_str() : "";
}

// Every listed device by its port name, with its friendly name; those without a name under "".
std::multimap<std::string, std::string> ListedPorts() {
    std::multimap<std::string, std::string> ports;
    HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVINTERFACE_COMPORT, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device;
    std::memset(&device, 0, sizeof device);
    device.cbSize = sizeof device;
    DWORD index = 0;
    for (; SetupDiEnumDeviceInfo(set, index, &device); ++index)
        ports.emplace(PortName(set, device), TextProperty(set, device, SPDRP_FRIENDLYNAME));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return ports;
}

// What the machine's own numbering says of COMn, the text the list must give.
std::string MachinesOwn(int number) {
    const auto ports = serial_ports::ListSerialPorts();
    return serial_ports::DescribeComPort(serial_ports::ChooseComPort(number, ports));
}

TEST(SetupDevices, ListEveryComNumberWithItsNameAndWhatIsBehindIt) {
    PtyPair pty(6);
    ScopedEnv absent("KORVANE_COM9", "/nonexistent/ttyUSB9");
    const std::multimap<std::string, std::string> ports = ListedPorts();
    ASSERT_EQ(ports.count("COM6"), 1u);
    EXPECT_EQ(ports.find("COM6")->second, pty.SlavePath() + " (set by KORVANE_COM6)");
    ASSERT_EQ(ports.count("COM9"), 1u);
    EXPECT_EQ(ports.find("COM9")->second,
              "/nonexistent/ttyUSB9 (set by KORVANE_COM9), not present");
    for (const auto& [name, friendly] : ports) {
        if (const int number = com_names::ParseComName(name))
            EXPECT_EQ(friendly, MachinesOwn(number)) << name;
        else
            EXPECT_NE(friendly.find(" carries the kernel's console and has no COM number"),
                      std::string::npos)
                << friendly;
    }
}

// Windows checks that a record carries its size; so does the list here.
TEST(SetupDevices, RefuseARecordWithoutItsSize) {
    PtyPair pty(6);
    HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVINTERFACE_COMPORT, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device;
    std::memset(&device, 0xA5, sizeof device);
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &device));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    device.cbSize = sizeof device;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &device));
    device.cbSize = 0;
    char text[64];
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                   reinterpret_cast<PBYTE>(text), sizeof text,
                                                   nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set)) << "a list destroyed twice";
}

}  // namespace
