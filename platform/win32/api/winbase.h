// SPDX-License-Identifier: MIT
// Kernel services of the Windows API that the program uses: handles, events, waits, last error.
#ifndef KORVANE_PLATFORM_WIN32_API_WINBASE_H
#define KORVANE_PLATFORM_WIN32_API_WINBASE_H

#include "platform/win32/api/windef.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define ERROR_SUCCESS 0
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_CRC 23
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_HANDLE_EOF 38
#define ERROR_OPEN_FAILED 110
#define ERROR_INVALID_NAME 123
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_BAD_PATHNAME 161
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_INVALID_PARAMETER 87
#define ERROR_OPERATION_ABORTED 995
#define ERROR_IO_INCOMPLETE 996
#define ERROR_IO_PENDING 997
#define ERROR_INVALID_INDEX 1413
#define ERROR_BAD_COMMAND 22
#define ERROR_TIMEOUT 1460
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_DATA 13
#define ERROR_ENVVAR_NOT_FOUND 203
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_INVALID_FLAGS 1004
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_INVALID_USER_BUFFER 1784

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

DWORD GetLastError();
void SetLastError(DWORD code);

// Closes any kernel object handle. FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE handle);

// Files of the disk, which CreateFileA opens for every name that is no COM port (commapi.h):
// for reading only, and only one that exists (OPEN_EXISTING); others may read and write it
// meanwhile, whatever the share mode. A directory fails with ERROR_ACCESS_DENIED, as on Windows;
// a FIFO, socket or device opens without waiting and reads without waiting, and its type says
// what it is. ReadFile on a file reads from its position on, moving it; 0 bytes at its end.
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u

#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

// FILE_TYPE_DISK for a regular file, FILE_TYPE_CHAR for a COM port or a character device,
// FILE_TYPE_PIPE for a FIFO or socket; FILE_TYPE_UNKNOWN for other objects (the last error
// NO_ERROR) and for a handle that is not open (ERROR_INVALID_HANDLE).
DWORD GetFileType(HANDLE file);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
// Moves the position by `distance` from the start, the position or the end; a position before
// the start fails with ERROR_NEGATIVE_SEEK and leaves it where it was.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition,
                      DWORD moveMethod);
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);

// Events: manual-reset or auto-reset; a name is not supported and makes the call fail.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Threads. A thread handle is signalled when the thread has ended. A wait on the user-interface
// thread goes on handling messages sent to its windows from other threads, so that a thread
// blocked in such a send can end.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
#define CREATE_SUSPENDED 0x00000004
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, std::size_t stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
#define STILL_ACTIVE 259

// The program's module: its resources, which the program names at start-up.
HMODULE GetModuleHandleA(LPCSTR moduleName);  // only the program's own (null) is known
// The executable's full path (module null only: the program's own). Copies at most size - 1
// bytes and a zero; a path that does not fit is cut, the result is size and the last error
// ERROR_INSUFFICIENT_BUFFER. 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// The program's entry, which it defines; the platform calls it once the user interface is up.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

// Interlocked operations: atomic, each a full barrier. An exchange or compare-exchange returns
// the value before; a compare-exchange of a value with itself reads it.
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand);
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value);
PVOID InterlockedCompareExchangePointer(PVOID volatile* destination, PVOID exchange,
                                        PVOID comparand);

// The value of an environment variable: its length without the zero when it fits in nSize
// bytes, else the size it needs; 0 with ERROR_ENVVAR_NOT_FOUND when it is not set.
DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
DWORD GetCurrentThreadId();

#endif
