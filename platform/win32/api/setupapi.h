// SPDX-License-Identifier: MIT
// The machine's serial ports as a device list, the way Windows' setup API lists them: the
// device interface class GUID_DEVINTERFACE_COMPORT, each device with its
// registry key (the value "PortName": "COM7") and its properties (friendly name, description,
// enumerator, hardware ids).
//
// Here the list holds every COM number that names a device (the machine's ports, USB adapters
// first, and what KORVANE_COMn variables name; platform/serial_ports has the rule), with the
// port name "COMn" and as friendly name what the machine knows of the device ("/dev/ttyUSB0 —
// FTDI FT232R USB UART, serial A12345", who else has it, that a variable chose it). A port
// that has no COM number (the kernel's console) is listed too, without a port name, as
// "/dev/ttyS0 carries the kernel's console and has no COM number". The enumerator of a USB
// adapter is "USB".
#ifndef KORVANE_PLATFORM_WIN32_API_SETUPAPI_H
#define KORVANE_PLATFORM_WIN32_API_SETUPAPI_H

#include "platform/win32/api/guiddef.h"
#include "platform/win32/api/winreg.h"

using HDEVINFO = PVOID;

struct SP_DEVINFO_DATA {
    DWORD cbSize;  // the caller sets sizeof(SP_DEVINFO_DATA), else ERROR_INVALID_USER_BUFFER
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

// The interface class of serial ports.
DEFINE_GUID(GUID_DEVINTERFACE_COMPORT, 0x86e0d1e0, 0x8089, 0x11d0, 0x9c, 0xe4, 0x08, 0x00, 0x3e,
            0x30, 0x1f, 0x73);

#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_FRIENDLYNAME 0x0000000C
#define SPDRP_ENUMERATOR_NAME 0x00000016

#define DICS_FLAG_GLOBAL 0x00000001
#define ERROR_NO_SUCH_DEVINST 0xE000020Bu
#define DIREG_DEV 0x00000001

// The present devices of the class; INVALID_HANDLE_VALUE on failure. Only the COM port
// interface class, listed by interface, is known.
HDEVINFO SetupDiGetClassDevsA(const GUID* ClassGuid, PCSTR Enumerator, HWND hwndParent,
                              DWORD Flags);
// The device at MemberIndex into DeviceInfoData; FALSE with ERROR_NO_MORE_ITEMS past the last.
BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex,
                           PSP_DEVINFO_DATA DeviceInfoData);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);
// A property of the device. FALSE with ERROR_INVALID_DATA for one it does not have, with
// ERROR_INSUFFICIENT_BUFFER (and *RequiredSize) for a buffer too small.
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                       DWORD Property, PDWORD PropertyRegDataType,
                                       PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                       PDWORD RequiredSize);
// The device's own key (DICS_FLAG_GLOBAL, DIREG_DEV), to read with RegQueryValueExA and close
// with RegCloseKey; INVALID_HANDLE_VALUE on failure.
HKEY SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope,
                          DWORD HwProfile, DWORD KeyType, REGSAM samDesired);

#endif
