// SPDX-License-Identifier: MIT
// A device's registry key: the values it holds, read with RegQueryValueExA.
#include <cstring>
#include <map>
#include <string>

#include "platform/win32/api/winbase.h"
#include "platform/win32/devices/src/device_sets.h"
#include "platform/win32/trace/trace.h"

// Completes the type that HKEY points to. The handle is the address of this object, but calls look
// it up in OpenKeys before touching it, so an unknown value is refused without being dereferenced.
struct HKEY__ {
    std::map<std::string, std::string> values;  // REG_SZ values by name
};

namespace win32 {
namespace {

HandedOut<HKEY__>& OpenKeys() {
    static HandedOut<HKEY__> keys;
    return keys;
}

}  // namespace

// Each call makes a separate key with its own copy of the port name, which stays until RegCloseKey
// removes it.
HKEY OpenDeviceKey(const ComDevice& device) {
    auto key = std::make_unique<HKEY__>();
    if (!device.portName.empty())
        key->values["PortName"] = device.portName;
    return OpenKeys().Add(std::move(key));
}

}  // namespace win32

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    const std::string name = lpValueName ? lpValueName : "";
    std::string text;
    bool found = false;
    // The value is copied out while With holds the table's lock, because another thread's
    // RegCloseKey may destroy the key as soon as the lock is released.
    const bool keyKnown = win32::OpenKeys().With(hKey, [&](const HKEY__& key) {
        auto value = key.values.find(name);
        found = value != key.values.end();
        if (found)
            text = value->second;
    });
    if (!keyKnown) {
        win32::TraceFixme("RegQueryValueExA",
                          "keys other than a device's own are not supported, failing");
        return ERROR_INVALID_HANDLE;
    }
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    if (lpType != nullptr)
        *lpType = REG_SZ;
    // The size counts the closing zero, so "COM3" needs 5 bytes.
    const DWORD size = static_cast<DWORD>(text.size() + 1);
    if (lpcbData == nullptr)
        return ERROR_SUCCESS;
    // The caller's room is read before the needed size overwrites it. A caller whose buffer is too
    // small therefore still learns how much to allocate.
    const DWORD room = *lpcbData;
    *lpcbData = size;
    if (lpData == nullptr)
        return ERROR_SUCCESS;
    if (room < size)
        return ERROR_MORE_DATA;
    std::memcpy(lpData, text.c_str(), size);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
    return win32::OpenKeys().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
