// SPDX-License-Identifier: MIT
// SetupDi calls on lists of the machine's serial ports.
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/api/winbase.h"
#include "platform/win32/devices/src/device_sets.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// The setup class of serial ports, which every listed device belongs to.
DEFINE_GUID(kPortsClass, 0x4d36e978, 0xe325, 0x11ce, 0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03,
            0x18);

// Filled once by SetupDiGetClassDevsA and not changed afterwards, so an index keeps naming the
// same device for as long as the list exists.
struct DeviceList {
    std::vector<ComDevice> devices;
};

HandedOut<DeviceList>& DeviceLists() {
    static HandedOut<DeviceList> lists;
    return lists;
}

// A copy of the device at `index` of the list; false, with the last error, for a list or an
// index that holds none.
bool DeviceAt(HDEVINFO set, std::size_t index, ComDevice* device, DWORD pastTheEnd) {
    bool inList = false;
    // The device is copied inside the callback, under the table's lock, so the caller can go on
    // using it even if another thread destroys the list.
    const bool listKnown = DeviceLists().With(set, [&](const DeviceList& list) {
        inList = index < list.devices.size();
        if (inList)
            *device = list.devices[index];
    });
    // inList stays false both for an unknown list and for an index that is too high; listKnown
    // tells the two apart. The second error is the caller's choice, since running off the end is
    // normal when enumerating but not when a record is looked up.
    if (!inList)
        SetLastError(listKnown ? pastTheEnd : ERROR_INVALID_HANDLE);
    return inList;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The device a record names (its index in the list is kept in Reserved), with the last error
// when the list or the record holds none.
bool DeviceOfRecord(HDEVINFO set, const SP_DEVINFO_DATA* data, ComDevice* device) {
    // The record comes from the caller, so its size field is checked before Reserved is used as an
    // index.
    if (data == nullptr || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return false;
    }
    return DeviceAt(set, data->Reserved, device, ERROR_NO_SUCH_DEVINST);
}

// A property as the registry keeps it: REG_SZ with its zero, REG_MULTI_SZ with two at the end.
bool PropertyOf(const ComDevice& device, DWORD property, DWORD* type, std::string* bytes) {
    switch (property) {
        case SPDRP_FRIENDLYNAME:
        case SPDRP_DEVICEDESC:
            *type = REG_SZ;
            *bytes = device.friendlyName + '\0';
            return true;
        case SPDRP_ENUMERATOR_NAME:
            *type = REG_SZ;
            *bytes = device.enumerator + '\0';
            return true;
        case SPDRP_HARDWAREID:
            // A device without ids reports the property as missing instead of returning an empty
            // list.
            if (device.hardwareIds.empty())
                return false;
            *type = REG_MULTI_SZ;
            bytes->clear();
            // Each id brings its own zero and one more closes the list: ids "A" and "B" become A,
            // 0, B, 0, 0, which is 5 bytes.
            for (const std::string& id : device.hardwareIds)
                *bytes += id + '\0';
            *bytes += '\0';
            return true;
        default:
            TraceFixme("SetupDiGetDeviceRegistryPropertyA",
                       "property " + TraceHex(property) + " is not supported, failing");
            return false;
    }
}

}  // namespace
}  // namespace win32

HDEVINFO SetupDiGetClassDevsA(const GUID* ClassGuid, PCSTR Enumerator, HWND, DWORD Flags) {
    const bool comPorts = ClassGuid != nullptr &&
                          IsEqualGUID(*ClassGuid, GUID_DEVINTERFACE_COMPORT) &&
                          (Flags & DIGCF_DEVICEINTERFACE) != 0;
    if (!comPorts || Enumerator != nullptr) {
        win32::TraceFixme("SetupDiGetClassDevsA",
                          "only the COM port interface class is supported, listing nothing");
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Other flags are only traced, and the call still succeeds with the same list it would give
    // without them.
    if (DWORD unsupported = Flags & ~static_cast<DWORD>(DIGCF_PRESENT | DIGCF_DEVICEINTERFACE))
        win32::TraceFixme("SetupDiGetClassDevsA", "flags " + win32::TraceHex(unsupported, 8) +
                                                      " are not supported, listing present ports");
    auto list = std::make_unique<win32::DeviceList>();
    list->devices = win32::ListComDevices();
    // The table owns the list from here on, and the returned handle is its address. It is freed
    // when SetupDiDestroyDeviceInfoList removes it.
    return win32::DeviceLists().Add(std::move(list));
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex,
                           PSP_DEVINFO_DATA DeviceInfoData) {
    if (DeviceInfoData == nullptr || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA))
        return win32::Fail(ERROR_INVALID_USER_BUFFER);
    win32::ComDevice device;
    if (!win32::DeviceAt(DeviceInfoSet, MemberIndex, &device, ERROR_NO_MORE_ITEMS))
        return FALSE;
    DeviceInfoData->ClassGuid = win32::kPortsClass;
    // DevInst counts from 1, so the first device does not get 0, while Reserved keeps the
    // zero-based index that DeviceOfRecord reads back. A caller has to hand the record on with
    // Reserved unchanged, together with the same list.
    DeviceInfoData->DevInst = MemberIndex + 1;
    DeviceInfoData->Reserved = MemberIndex;
    return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    return win32::DeviceLists().Remove(DeviceInfoSet) ? TRUE : win32::Fail(ERROR_INVALID_HANDLE);
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                       DWORD Property, PDWORD PropertyRegDataType,
                                       PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                       PDWORD RequiredSize) {
    win32::ComDevice device;
    if (!win32::DeviceOfRecord(DeviceInfoSet, DeviceInfoData, &device))
        return FALSE;
    DWORD type = REG_NONE;
    std::string bytes;
    if (!win32::PropertyOf(device, Property, &type, &bytes))
        return win32::Fail(ERROR_INVALID_DATA);
    const DWORD size = static_cast<DWORD>(bytes.size());
    // Size and type are stored before the buffer is checked, so a caller can ask with no buffer
    // first, allocate what is reported and call again.
    if (RequiredSize != nullptr)
        *RequiredSize = size;
    if (PropertyRegDataType != nullptr)
        *PropertyRegDataType = type;
    // A null buffer counts as too small and fails, unlike RegQueryValueExA, where a query for the
    // size alone succeeds.
    if (PropertyBuffer == nullptr || PropertyBufferSize < size)
        return win32::Fail(ERROR_INSUFFICIENT_BUFFER);
    // Copied by length and not as a C string, because a REG_MULTI_SZ value has zeros in the
    // middle.
    std::memcpy(PropertyBuffer, bytes.data(), size);
    return TRUE;
}

HKEY SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope,
                          DWORD HwProfile, DWORD KeyType, REGSAM) {
    if (Scope != DICS_FLAG_GLOBAL || HwProfile != 0 || KeyType != DIREG_DEV) {
        win32::TraceFixme("SetupDiOpenDevRegKey",
                          "only a device's global key is supported, failing");
        SetLastError(ERROR_INVALID_FLAGS);
        // Failure is INVALID_HANDLE_VALUE and not null, so callers must compare against that.
        return static_cast<HKEY>(INVALID_HANDLE_VALUE);
    }
    win32::ComDevice device;
    if (!win32::DeviceOfRecord(DeviceInfoSet, DeviceInfoData, &device))
        return static_cast<HKEY>(INVALID_HANDLE_VALUE);
    // The key holds its own copy of the port name, so it stays usable after the device list is
    // destroyed.
    return win32::OpenDeviceKey(device);
}
