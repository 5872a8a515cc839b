// SPDX-License-Identifier: MIT
#include "platform/win32/kernel/kernel_objects.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/win32/api/winbase.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// The operating system's handle table; the one piece of process-wide state a kernel keeps. Like
// a kernel's, it outlasts every thread of the process: it is made on first use and never
// destroyed, so a thread that ends while the process exits (a self-deleting framework thread
// closing its own handle) never meets a table being torn down by the static destructors.
class HandleTable {
public:
    static HandleTable& Instance() {
        static HandleTable* const table = new HandleTable;
        return *table;
    }
    // The first handle given out is 0x104, since the counter starts at 0x100 and is raised by 4
    // before use. The table becomes a shared owner of the object.
    HANDLE Add(std::shared_ptr<KernelObject> object) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nNextValue += 4;  // never reused, never 0 and never INVALID_HANDLE_VALUE
        m_objects.emplace(m_nNextValue, std::move(object));
        return reinterpret_cast<HANDLE>(m_nNextValue);
    }
    // Returns a shared owner copied under the lock, so an object found here stays alive while it
    // is used, even if another thread closes the handle meanwhile. An unknown or closed handle
    // gives null.
    std::shared_ptr<KernelObject> Find(HANDLE handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == m_objects.end() ? nullptr : it->second;
    }
    std::shared_ptr<KernelObject> Remove(HANDLE handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_objects.end())
            return nullptr;
        // Moved out before the erase, so the object is not destroyed under the table's lock; its
        // last owner may then call back into the table without a deadlock.
        auto object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }
    // Puts back an object whose close failed, under its old handle.
    void Restore(HANDLE handle, std::shared_ptr<KernelObject> object) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The old key is still free, because Add never gives out a value twice.
        m_objects.emplace(reinterpret_cast<std::uintptr_t>(handle), std::move(object));
    }

private:
    std::mutex m_mutex;
    std::uintptr_t m_nNextValue = 0x100;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> m_objects;
};

// A flag under a mutex with a condition variable. Manual-reset events stay set until Set(false);
// auto-reset ones are cleared by the wait they satisfy.
class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled) : m_bManual(manualReset), m_bSet(signalled) {}
    DWORD Wait(DWORD timeoutMs) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto ready = [this] { return m_bSet; };
        // INFINITE needs its own branch: as a number of milliseconds it would be a finite wait of
        // about 49.7 days. A timeout of 0 just tests the flag, as the predicate is checked before
        // any blocking.
        if (timeoutMs == INFINITE) {
            m_cond.wait(lock, ready);
        } else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
            return WAIT_TIMEOUT;
        }
        // Cleared under the same lock that saw it set, so one Set releases one waiter of an
        // auto-reset event. The others woken by notify_all find the flag false and go on waiting.
        if (!m_bManual)
            m_bSet = false;
        return WAIT_OBJECT_0;
    }
    void Set(bool on) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSet = on;
        if (on)
            m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bManual;
    bool m_bSet;
};

// One value per thread, so a failing call on one thread does not overwrite the code another is
// about to read.
thread_local DWORD t_lastError = 0;

}  // namespace

// The default for kinds of object that cannot be waited on; those that can override it.
DWORD KernelObject::Wait(DWORD) {
    return WAIT_FAILED;
}

DWORD KernelObject::FileType() const {
    return FILE_TYPE_UNKNOWN;
}

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object) {
    return HandleTable::Instance().Add(std::move(object));
}

std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle) {
    return HandleTable::Instance().Find(handle);
}

}  // namespace win32

DWORD GetLastError() {
    return win32::t_lastError;
}
void SetLastError(DWORD code) {
    win32::t_lastError = code;
}

// The handle leaves the table before OnClose runs, so of two threads closing it together just one
// gets the object. If OnClose refuses, the handle works again after Restore; in between, lookups
// of it fail. The object itself lives on while a wait still holds it.
BOOL CloseHandle(HANDLE handle) {
    auto& table = win32::HandleTable::Instance();
    auto object = table.Remove(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->OnClose()) {
        table.Restore(handle, std::move(object));
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
    auto object = win32::FindKernelObject(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The table's lock is already released here, so a long wait does not hold up other handle
    // calls, and the local owner keeps the object alive throughout.
    return object->Wait(timeoutMs);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                    LPCSTR name) {
    if (security != nullptr)
        win32::TraceFixme("CreateEventA", "security attributes are not supported, ignoring them");
    // A name is refused, not ignored like the security attributes: a caller that names an event
    // expects to share it, and a private one would never be signalled by the other side.
    if (name != nullptr) {
        win32::TraceFixme("CreateEventA", "a named event is not supported, returning NULL");
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return win32::RegisterKernelObject(
        std::make_shared<win32::EventObject>(manualReset != FALSE, initialState != FALSE));
}

// A handle that names no event fails with ERROR_INVALID_HANDLE and changes nothing.
static BOOL SetEventState(HANDLE event, bool on) {
    auto object = win32::FindKernelObjectAs<win32::EventObject>(event);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Set(on);
    return TRUE;
}

BOOL SetEvent(HANDLE event) {
    return SetEventState(event, true);
}
BOOL ResetEvent(HANDLE event) {
    return SetEventState(event, false);
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The cast keeps the low 32 bits, so the count wraps to 0 about every 49.7 days. Unsigned
// differences survive the wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
DWORD GetTickCount() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(syscall(SYS_gettid));
}
