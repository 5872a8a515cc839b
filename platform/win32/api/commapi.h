// SPDX-License-Identifier: MIT
// Serial ports of the Windows API, over Linux terminals: opening COMn, queues, event mask,
// timeouts, line format, status, reads and writes with OVERLAPPED records.
//
// COMn is the device named by the environment variable KORVANE_COMn when it is set (for example
// KORVANE_COM1=/dev/ttyUSB0), else the machine's n-th serial port, USB adapters first, looked up
// at every open. Every call sets GetLastError on failure.
#ifndef KORVANE_PLATFORM_WIN32_API_COMMAPI_H
#define KORVANE_PLATFORM_WIN32_API_COMMAPI_H

#include "platform/win32/api/winbase.h"
#include "platform/win32/api/windef.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_OVERLAPPED 0x40000000u

#define EV_RXCHAR 0x0001u

#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4

#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

#define CBR_110 110
#define CBR_300 300
#define CBR_600 600
#define CBR_1200 1200
#define CBR_2400 2400
#define CBR_4800 4800
#define CBR_9600 9600
#define CBR_14400 14400
#define CBR_19200 19200
#define CBR_38400 38400
#define CBR_56000 56000
#define CBR_57600 57600
#define CBR_115200 115200
#define CBR_128000 128000
#define CBR_256000 256000

// The record of one read or write. Operations here finish before they return, so Internal holds
// the error code of the finished operation (0 for success) and InternalHigh its byte count.
struct OVERLAPPED {
    ULONG_PTR Internal = 0;
    ULONG_PTR InternalHigh = 0;
    DWORD Offset = 0;
    DWORD OffsetHigh = 0;
    HANDLE hEvent = nullptr;  // set when the operation has finished
};
using LPOVERLAPPED = OVERLAPPED*;

// The line format. The flags are whole words here rather than bit fields, so that a record
// starts zeroed like every other member.
struct DCB {
    DWORD DCBlength = sizeof(DCB);
    DWORD BaudRate = 0;
    DWORD fBinary = 1;       // must stay 1: terminals here are always binary
    DWORD fParity = 0;       // check the parity of received bytes
    DWORD fOutxCtsFlow = 0;  // hardware flow control (RTS/CTS, both directions)
    DWORD fOutX = 0;         // XON/XOFF on output
    DWORD fInX = 0;          // XON/XOFF on input
    BYTE ByteSize = 8;       // 5 to 8
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
};
using LPDCB = DCB*;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

struct COMSTAT {
    DWORD cbInQue = 0;   // bytes received and not yet read
    DWORD cbOutQue = 0;  // bytes written and not yet sent
};
using LPCOMSTAT = COMSTAT*;

// Opens "COMn" or "\\.\COMn" (n from 1 to 255), always exclusively: a port that another handle
// or program holds fails with ERROR_ACCESS_DENIED, an absent one with ERROR_FILE_NOT_FOUND.
// Other names fail with ERROR_FILE_NOT_FOUND. A terminal comes out raw and binary at its current
// rate. A device that is not a terminal still opens, but every call below fails on it with
// ERROR_INVALID_HANDLE; only CloseHandle works.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creation, DWORD flags, HANDLE templateFile);

// The kernel's queues have fixed sizes; the sizes asked for are accepted as a hint.
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
// Records the mask; nothing here waits for comm events.
BOOL SetCommMask(HANDLE port, DWORD eventMask);
// Reads always return at once with what is queued: the read fields must be MAXDWORD, 0, 0 (else
// ERROR_INVALID_PARAMETER, and the timeouts stay as they were). A write gives up after
// WriteTotalTimeoutMultiplier ms per byte plus WriteTotalTimeoutConstant ms (both 0: no limit).
BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);

// Reports the rate, data bits, parity, stop bits and flow control the line runs with now.
BOOL GetCommState(HANDLE port, LPDCB dcb);
// Applies the whole record. Rates without a termios constant go through the kernel's
// arbitrary-rate interface; a rate, size, parity or stop-bit code the device cannot take fails
// with ERROR_INVALID_PARAMETER and leaves the line as it was.
BOOL SetCommState(HANDLE port, LPDCB dcb);

// Fills the queue counts. Line errors are not tracked: *errors is always 0.
BOOL ClearCommError(HANDLE port, LPDWORD errors, LPCOMSTAT status);

// Takes up to `count` bytes already received, at once when any are queued. With none queued it
// first waits a little (about 10 ms) for one to arrive or for CloseHandle, so that a loop of
// reads does not spin; it never waits for more bytes than have arrived. A hung-up line reads 0
// bytes. A read that overlaps CloseHandle of its port reports 0 bytes with
// ERROR_OPERATION_ABORTED.
BOOL ReadFile(HANDLE port, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
// Returns once every byte has left the output queue, or at the write deadline with the count of
// bytes sent by then (the rest is dropped); TRUE either way. A hung-up line fails.
BOOL WriteFile(HANDLE port, LPCVOID data, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
// The result of the operation finished with this record (operations never stay pending here).
BOOL GetOverlappedResult(HANDLE port, LPOVERLAPPED overlapped, LPDWORD done, BOOL wait);

#endif
