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

// The record of one read or write, as plain as Windows' own: the program zeroes it and gives it
// an event. A transfer resets the event when it starts; an operation that finishes at once
// leaves the record complete, one that is pending completes it later and then sets the event.
// Internal holds the operation's status (STATUS_PENDING while it runs), InternalHigh its byte
// count.
struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
#define STATUS_PENDING 0x00000103
#define HasOverlappedIoCompleted(record) ((record)->Internal != STATUS_PENDING)

#define DTR_CONTROL_DISABLE 0
#define DTR_CONTROL_ENABLE 1
#define DTR_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_DISABLE 0
#define RTS_CONTROL_ENABLE 1
#define RTS_CONTROL_HANDSHAKE 2
#define RTS_CONTROL_TOGGLE 3

// The line format, laid out as Windows lays it out. GetCommState fills every member;
// SetCommState takes the record back with the members the program changed.
struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;       // must stay 1: serial lines are always binary
    DWORD fParity : 1;       // check the parity of received bytes
    DWORD fOutxCtsFlow : 1;  // hardware flow control (RTS/CTS, both directions here)
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;  // XON/XOFF on output
    DWORD fInX : 1;   // XON/XOFF on input
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;  // 5 to 8
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};
using LPDCB = DCB*;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

struct COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue;   // bytes received and not yet read
    DWORD cbOutQue;  // bytes written and not yet sent
};
using LPCOMSTAT = COMSTAT*;

// Opens "COMn" or "\\.\COMn" (n from 1 to 4096), always exclusively: a port that another handle
// or program holds fails with ERROR_ACCESS_DENIED, an absent one with ERROR_FILE_NOT_FOUND. A
// terminal comes out raw and binary at its current rate. A device that is not a terminal still
// opens, but every call below fails on it with ERROR_INVALID_HANDLE; only CloseHandle works.
// Every other name is a file of the disk (winbase.h), which ReadFile reads too.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creation, DWORD flags, HANDLE templateFile);

// What the name of a device stands for: for "COMn", the device that COMn opens now, followed by
// two zeros; the count of characters stored. 0 with ERROR_FILE_NOT_FOUND when nothing is behind
// the name.
DWORD QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax);

// The kernel's queues have fixed sizes; the sizes asked for are accepted as a hint.
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
// Records the mask; nothing here waits for comm events.
BOOL SetCommMask(HANDLE port, DWORD eventMask);
// Reads follow the read timeouts as Windows documents them: MAXDWORD, 0, 0 returns at once with
// what has arrived; MAXDWORD, MAXDWORD, n returns what has arrived, else waits up to n ms for the
// first byte and returns with it; otherwise a read waits for every byte asked for, within the
// total timeout (multiplier ms per byte plus the constant) and the interval timeout between
// bytes (0: none). A port opens without timeouts (all 0). A write gives up after
// WriteTotalTimeoutMultiplier ms per byte plus WriteTotalTimeoutConstant ms (both 0: no limit).
// All three read values MAXDWORD fail with ERROR_INVALID_PARAMETER.
BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);

// Reports the rate, data bits, parity, stop bits and flow control the line runs with now.
BOOL GetCommState(HANDLE port, LPDCB dcb);
// Applies the whole record. Rates without a termios constant go through the kernel's
// arbitrary-rate interface; a rate, size, parity or stop-bit code the device cannot take fails
// with ERROR_INVALID_PARAMETER and leaves the line as it was.
BOOL SetCommState(HANDLE port, LPDCB dcb);

// Fills the queue counts. Line errors are not tracked: *errors is always 0.
BOOL ClearCommError(HANDLE port, LPDWORD errors, LPCOMSTAT status);

// A transfer with a record resets the record's event (a record whose event is not one fails with
// ERROR_INVALID_HANDLE). On a port opened with FILE_FLAG_OVERLAPPED, a transfer that has to wait
// returns FALSE with ERROR_IO_PENDING and goes on: it fills the buffer, completes the record and
// sets its event later; otherwise it waits in the call. A transfer that finishes at once returns
// TRUE with the record complete and its event set.
//
// Reads take the bytes that have arrived and wait as the timeouts say. A hung-up line delivers
// nothing: a read that would wait ends once its wait is over, with nothing. Closing the port ends
// a read or write under way with ERROR_OPERATION_ABORTED.
BOOL ReadFile(HANDLE port, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
// A write is over once every byte has left the output queue, or at the write deadline with the
// count of bytes sent by then (the rest is dropped), a success either way. A hung-up line fails.
BOOL WriteFile(HANDLE port, LPCVOID data, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
// The result of the transfer of this record: FALSE with ERROR_IO_INCOMPLETE while it is pending,
// unless `wait` waits for its event first.
BOOL GetOverlappedResult(HANDLE port, LPOVERLAPPED overlapped, LPDWORD done, BOOL wait);

#endif
