// SPDX-License-Identifier: MIT
// Windows' own list of COM ports: SetupAPI for the ports of Plug and Play (the COM port
// interface, and the Ports class for drivers that register no interface), then the serial
// device map HARDWARE\DEVICEMAP\SERIALCOMM for every port a driver created, which also holds
// those outside Plug and Play (and the ports Wine maps to Linux devices).
#include "platform/serial_ports/src/port_records_windows.h"

#include <windows.h>
// clang-format off
#include <setupapi.h>
#include <cfgmgr32.h>
// clang-format on

#include <vector>

#include "platform/windows/wide_text.h"

namespace serial_ports {
namespace {

// The COM port device interface, {86E0D1E0-8089-11D0-9CE4-08003E301F73}, and the Ports
// setup class, {4D36E978-E325-11CE-BFC1-08002BE10318}.
constexpr GUID kComPortInterface = {
    0x86e0d1e0, 0x8089, 0x11d0, {0x9c, 0xe4, 0x08, 0x00, 0x3e, 0x30, 0x1f, 0x73}};
constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

using windows_text::Narrow;

std::vector<wchar_t> RegistryProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
    DWORD size = 0;
    SetupDiGetDeviceRegistryPropertyW(set, device, property, nullptr, nullptr, 0, &size);
    std::vector<wchar_t> value(size / sizeof(wchar_t) + 2, L'\0');
    if (size == 0 || !SetupDiGetDeviceRegistryPropertyW(
                         set, device, property, nullptr, reinterpret_cast<BYTE*>(value.data()),
                         static_cast<DWORD>(value.size() * sizeof(wchar_t)), nullptr))
        return std::vector<wchar_t>(2, L'\0');
    return value;
}

std::string StringProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
    return Narrow(RegistryProperty(set, device, property).data());
}

// A REG_MULTI_SZ: strings one after another, each ended by a NUL, the last by two.
std::vector<std::string> MultiStringProperty(HDEVINFO set, SP_DEVINFO_DATA* device,
                                             DWORD property) {
    const std::vector<wchar_t> value = RegistryProperty(set, device, property);
    std::vector<std::string> strings;
    for (const wchar_t* text = value.data(); *text != L'\0'; text += wcslen(text) + 1)
        strings.push_back(Narrow(text));
    return strings;
}

std::string PortNameOf(HDEVINFO set, SP_DEVINFO_DATA* device) {
    HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return "";
    wchar_t name[64] = {};
    DWORD size = sizeof name - sizeof(wchar_t);
    DWORD type = 0;
    const bool read = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                       reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read && type == REG_SZ ? Narrow(name) : "";
}

// The device's instance ID and those of its parents, up to the root of the tree.
std::vector<std::string> InstanceIdChain(DEVINST device) {
    std::vector<std::string> ids;
    for (int depth = 0; depth < 16; ++depth) {
        wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
        if (CM_Get_Device_IDW(device, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
            break;
        ids.push_back(Narrow(id));
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, device, 0) != CR_SUCCESS)
            break;
        device = parent;
    }
    return ids;
}

void AddDevices(const GUID& guid, DWORD flags, std::vector<WindowsPortRecord>* records) {
    HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, flags | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        WindowsPortRecord record;
        record.portName = PortNameOf(set, &device);
        if (record.portName.empty())
            continue;
        record.friendlyName = StringProperty(set, &device, SPDRP_FRIENDLYNAME);
        record.service = StringProperty(set, &device, SPDRP_SERVICE);
        record.hardwareIds = MultiStringProperty(set, &device, SPDRP_HARDWAREID);
        record.instanceIds = InstanceIdChain(device.DevInst);
        records->push_back(std::move(record));
    }
    SetupDiDestroyDeviceInfoList(set);
}

void AddSerialDeviceMap(std::vector<WindowsPortRecord>* records) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        wchar_t object[256] = {};
        wchar_t port[64] = {};
        DWORD objectLength = 255;
        DWORD portSize = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, object, &objectLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(port), &portSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        WindowsPortRecord record;
        record.portName = Narrow(port);
        record.deviceObject = Narrow(object);
        records->push_back(std::move(record));
    }
    RegCloseKey(key);
}

}  // namespace

std::vector<WindowsPortRecord> ReadWindowsPortRecords() {
    std::vector<WindowsPortRecord> records;
    AddDevices(kComPortInterface, DIGCF_DEVICEINTERFACE, &records);
    AddDevices(kPortsClass, 0, &records);
    AddSerialDeviceMap(&records);
    return records;
}

}  // namespace serial_ports
