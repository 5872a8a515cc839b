// SPDX-License-Identifier: MIT
// The table of kernel objects behind HANDLE values: ports, events, threads.
// Handles are never reused, so a stale handle finds nothing instead of another object.
#ifndef KORVANE_PLATFORM_WIN32_KERNEL_KERNEL_OBJECTS_H
#define KORVANE_PLATFORM_WIN32_KERNEL_KERNEL_OBJECTS_H

#include <memory>

#include "platform/win32/api/windef.h"

namespace win32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Blocks up to timeoutMs (INFINITE for no limit) until the object is signalled.
    // Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (objects that cannot be waited on).
    virtual DWORD Wait(DWORD timeoutMs);
    // Called once when the last handle to the object is closed; false makes CloseHandle fail.
    virtual bool OnClose() { return true; }
    // What GetFileType says of the object: FILE_TYPE_UNKNOWN unless it is a file or a device.
    virtual DWORD FileType() const;
};

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for a handle that is closed or never existed.
std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle);

template <class T>
std::shared_ptr<T> FindKernelObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindKernelObject(handle));
}

}  // namespace win32

#endif
