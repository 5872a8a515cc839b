// SPDX-License-Identifier: MIT
#include "serial/ComPortList.h"

#include <setupapi.h>

#include "platform/com_names/com_names.h"
#include "serial/ComPortRule.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The device interface class of serial ports (GUID_DEVINTERFACE_COMPORT), spelled out here: the
// system headers define it only for a translation unit that asks first, before <windows.h>.
constexpr GUID kComPortInterface = {
    0x86e0d1e0, 0x8089, 0x11d0, {0x9c, 0xe4, 0x08, 0x00, 0x3e, 0x30, 0x1f, 0x73}};

constexpr const char* kVariablePrefix = "KORVANE_COM";
constexpr const char* kEmDash = "\xE2\x80\x94";  // —

std::string Variable(int nNumber) {
    const std::string name = kVariablePrefix + std::to_string(nNumber);
    char szValue[512];
    const DWORD nLength = GetEnvironmentVariableA(name.c_str(), szValue, sizeof szValue);
    return nLength > 0 && nLength < sizeof szValue ? std::string(szValue, nLength) : "";
}

// A text property of the device, empty when it has none.
std::string DeviceText(HDEVINFO hDevices, SP_DEVINFO_DATA& device, DWORD nProperty) {
    DWORD nSize = 0;
    SetupDiGetDeviceRegistryPropertyA(hDevices, &device, nProperty, nullptr, nullptr, 0, &nSize);
    if (nSize == 0)
        return "";
    std::string text(nSize, '\0');
    if (!SetupDiGetDeviceRegistryPropertyA(hDevices, &device, nProperty, nullptr,
                                           reinterpret_cast<PBYTE>(&text[0]), nSize, nullptr))
        return "";
    return text.c_str();  // up to the first zero
}

// The "PortName" value of the device's key: "COM7".
std::string PortName(HDEVINFO hDevices, SP_DEVINFO_DATA& device) {
    HKEY hKey = SetupDiOpenDevRegKey(hDevices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (hKey == static_cast<HKEY>(INVALID_HANDLE_VALUE))
        return "";
    char szName[64] = "";
    DWORD nSize = sizeof szName - 1;
    DWORD nType = REG_NONE;
    const LONG nResult = RegQueryValueExA(hKey, "PortName", nullptr, &nType,
                                          reinterpret_cast<LPBYTE>(szName), &nSize);
    RegCloseKey(hKey);
    return nResult == ERROR_SUCCESS && nType == REG_SZ ? std::string(szName) : "";
}

// The port's name first: "USB-SERIAL CH340 (COM7)" reads "COM7 — USB-SERIAL CH340".
std::string PortText(const std::string& strName, const std::string& strFriendly) {
    const std::string suffix = " (" + strName + ")";
    if (strFriendly.empty())
        return strName;
    if (strName.empty() || strFriendly.size() <= suffix.size() ||
        strFriendly.compare(strFriendly.size() - suffix.size(), suffix.size(), suffix) != 0)
        return strFriendly;
    return strName + " " + kEmDash + " " +
           strFriendly.substr(0, strFriendly.size() - suffix.size());
}

bool IsUsbEnumerator(std::string enumerator) {
    std::transform(enumerator.begin(), enumerator.end(), enumerator.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return enumerator == "USB" || enumerator == "FTDIBUS";  // FTDI's own bus driver sits on USB
}

}  // namespace

void CComPortList::ReadSystemList() {
    m_ports.clear();
    HDEVINFO hDevices = SetupDiGetClassDevsA(&kComPortInterface, nullptr, nullptr,
                                             DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (hDevices == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device;
    memset(&device, 0, sizeof device);
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(hDevices, i, &device); ++i) {
        const std::string strName = PortName(hDevices, device);
        std::string strFriendly = DeviceText(hDevices, device, SPDRP_FRIENDLYNAME);
        if (strFriendly.empty())
            strFriendly = DeviceText(hDevices, device, SPDRP_DEVICEDESC);
        const BOOL bUsb = IsUsbEnumerator(DeviceText(hDevices, device, SPDRP_ENUMERATOR_NAME));
        m_ports.push_back(ListedPort{com_names::ParseComName(strName),
                                     PortText(strName, strFriendly).c_str(), bUsb});
    }
    SetupDiDestroyDeviceInfoList(hDevices);
}

void CComPortList::Refresh(int nNumbers) {
    ReadSystemList();
    std::vector<ListedComPort> listed;
    for (const ListedPort& port : m_ports)
        listed.push_back(ListedComPort{port.nNumber, port.bUsb});
    std::vector<std::string> variables(com_names::kMaxComNumber + 1);
    for (int n = 1; n <= com_names::kMaxComNumber; ++n)
        variables[static_cast<size_t>(n)] = Variable(n);
    m_portNumbers = ChooseBoxPorts(listed, variables, nNumbers);
}

int CComPortList::PortNumberOf(int nNumber) const {
    const size_t index = static_cast<size_t>(nNumber - 1);
    return nNumber >= 1 && index < m_portNumbers.size() ? m_portNumbers[index] : 0;
}

const CComPortList::ListedPort* CComPortList::Find(int nPortNumber) const {
    for (const ListedPort& port : m_ports) {
        if (port.nNumber != 0 && port.nNumber == nPortNumber)
            return &port;
    }
    return nullptr;
}

CString CComPortList::Describe(int nNumber) const {
    const int nPort = PortNumberOf(nNumber);
    if (const ListedPort* port = Find(nPort))
        return port->strDescription;
    const std::string strName = "COM" + std::to_string(nPort != 0 ? nPort : nNumber);
    // A port the system knows by name but lists no device for (Wine's, mapped to a device of
    // the host): its name and what it stands for.
    char szTarget[256] = "";
    if (nPort != 0 && QueryDosDeviceA(strName.c_str(), szTarget, sizeof szTarget) != 0)
        return (strName + " " + kEmDash + " " + szTarget).c_str();
    CString text = "no serial port behind ";
    text += strName.c_str();
    // A port the system lists without a number, which a person may be looking for (Linux gives
    // the kernel's console none); the variable of the box's number can name it.
    for (const ListedPort& port : m_ports) {
        if (port.nNumber != 0)
            continue;
        text += "; ";
        text += port.strDescription;
        text += (" (" + std::string(kVariablePrefix) + std::to_string(nNumber) + " can name it)")
                    .c_str();
    }
    return text;
}
