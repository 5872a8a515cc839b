// SPDX-License-Identifier: MIT
// The device lists and device keys the setup calls hand out, behind their handles. Internal.
#ifndef KORVANE_PLATFORM_WIN32_DEVICES_SRC_DEVICE_SETS_H
#define KORVANE_PLATFORM_WIN32_DEVICES_SRC_DEVICE_SETS_H

#include <map>
#include <memory>
#include <mutex>

#include "platform/win32/api/setupapi.h"
#include "platform/win32/devices/src/com_devices.h"

namespace win32 {

// The objects of one kind handed out and not yet given back; a handle that is not among them is
// none. Any thread.
template <class Object>
class HandedOut {
public:
    Object* Add(std::unique_ptr<Object> object) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Object* handle = object.get();
        m_objects[handle] = std::move(object);
        return handle;
    }
    bool Remove(const void* handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_objects.erase(static_cast<const Object*>(handle)) != 0;
    }
    // Calls look(object) with the object behind the handle; false when there is none.
    template <class Look>
    bool With(const void* handle, Look look) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(static_cast<const Object*>(handle));
        if (it == m_objects.end())
            return false;
        look(*it->second);
        return true;
    }

private:
    std::mutex m_mutex;
    std::map<const Object*, std::unique_ptr<Object>> m_objects;
};

// A new key of the device, holding its port name ("PortName") when it has one.
HKEY OpenDeviceKey(const ComDevice& device);

}  // namespace win32

#endif
