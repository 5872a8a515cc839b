// SPDX-License-Identifier: MIT
#include "serial/SerialPort.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/com_names/com_names.h"

namespace {

constexpr int kFirstPort = 1;
constexpr DWORD kInputQueueBytes = 1024;
constexpr DWORD kOutputQueueBytes = 10240;
constexpr DWORD kWriteMsPerByte = 2000;
constexpr DWORD kWriteExtraMs = 50;
// How long a read waits for a first byte when none has come: the receive worker sleeps in its
// read instead of spinning, and looks at its flag at least this often.
constexpr DWORD kReadWaitMs = 100;

// Clears the record for a new session and gives it an event: the one it held before, if any,
// so that opening again does not leak a pair of events per session.
bool PrepareOverlapped(OVERLAPPED& record) {
    HANDLE event = record.hEvent;
    record = OVERLAPPED();
    if (event != nullptr) {
        ResetEvent(event);
    } else {
        event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    record.hEvent = event;
    return event != nullptr;
}

}  // namespace

CSerialPort::~CSerialPort() {
    Close();
    if (m_ovRead.hEvent != nullptr)
        CloseHandle(m_ovRead.hEvent);
    if (m_ovWrite.hEvent != nullptr)
        CloseHandle(m_ovWrite.hEvent);
}

int CSerialPort::Open(SerialSettings settings, int nPort) {
    if (m_bOpen || nPort < kFirstPort || nPort > com_names::kMaxComNumber) {
        m_nLastError = SERIAL_E_OPEN;
        return -1;
    }
    SetPortName(nPort);
    m_nLastError = SERIAL_OK;
    // The device namespace form: only COM1 to COM9 open by their bare names.
    char szDevice[16];
    std::snprintf(szDevice, sizeof szDevice, "\\\\.\\%s", m_szPortName);
    m_hPort = CreateFileA(szDevice, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hPort == INVALID_HANDLE_VALUE) {
        m_nLastError = SERIAL_E_OPEN;
        return -1;
    }
    m_bOpen = TRUE;
    m_nLastError = ConfigurePort(settings);
    if (m_nLastError != SERIAL_OK) {
        Close();
        return -1;
    }
    return 0;
}

// The steps after the handle is taken; the first that fails decides the code.
int CSerialPort::ConfigurePort(SerialSettings settings) {
    if (!SetupComm(m_hPort, kInputQueueBytes, kOutputQueueBytes) ||
        !SetCommMask(m_hPort, EV_RXCHAR) || !SetPortTimeouts()) {
        return SERIAL_E_INIT;
    }
    if (!PrepareOverlapped(m_ovRead))
        return SERIAL_E_READ_EVENT;
    if (!PrepareOverlapped(m_ovWrite))
        return SERIAL_E_WRITE_EVENT;
    return ApplySettings(settings) == 0 ? SERIAL_OK : SERIAL_E_CONFIG;
}

// A read returns what has arrived at once, else the first byte to come within kReadWaitMs, else
// nothing; a write may take 2000 ms per byte plus 50 ms.
BOOL CSerialPort::SetPortTimeouts() {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = kReadWaitMs;
    timeouts.WriteTotalTimeoutMultiplier = kWriteMsPerByte;
    timeouts.WriteTotalTimeoutConstant = kWriteExtraMs;
    return SetCommTimeouts(m_hPort, &timeouts);
}

void CSerialPort::SetPortName(int nPort) {
    std::memset(m_szPortName, 0, sizeof m_szPortName);
    std::snprintf(m_szPortName, sizeof m_szPortName, "COM%d", nPort);
}

int CSerialPort::ApplySettings(SerialSettings settings) {
    DCB dcb;
    // The table has ten rates; an index past it is a line format we cannot set.
    if (settings.byBaudIndex >= BAUD_RATE_COUNT || !GetCommState(m_hPort, &dcb)) {
        m_nLastError = SERIAL_E_CONFIG;
        return -1;
    }
    dcb.BaudRate = g_dwBaudRates[settings.byBaudIndex];
    dcb.ByteSize = settings.byDataBits;
    dcb.Parity = settings.byParity;
    dcb.StopBits = settings.byStopBits;
    if (!SetCommState(m_hPort, &dcb)) {
        m_nLastError = SERIAL_E_CONFIG;
        return -1;
    }
    m_nLastError = SERIAL_OK;
    return 0;
}

int CSerialPort::Close() {
    if (!m_bOpen)
        return 0;
    if (!CloseHandle(m_hPort)) {
        m_nLastError = SERIAL_E_CLOSE;
        return -1;
    }
    m_hPort = nullptr;
    m_bOpen = FALSE;
    return 0;
}

DWORD CSerialPort::Write(const BYTE* pData, DWORD nLength) {
    DWORD errors = 0;
    COMSTAT status{};
    ClearCommError(m_hPort, &errors, &status);  // clears a pending line error; not looked at
    DWORD count = 0;
    if (WriteFile(m_hPort, pData, nLength, &count, &m_ovWrite))
        return count;
    if (GetLastError() != ERROR_IO_PENDING)
        return 0;
    GetOverlappedResult(m_hPort, &m_ovWrite, &count, TRUE);
    return count;
}

DWORD CSerialPort::Read(BYTE* pBuffer, DWORD nMax) {
    // One load: a close on the other thread turns this read into a read of a dead handle,
    // which reports nothing, rather than of a half-updated one.
    const HANDLE port = m_hPort;
    DWORD nCount = ReadArrived(port, pBuffer, nMax, TRUE);
    // A wait that ended with a first byte: the bytes that came along with it join it.
    if (nCount == 1 && nMax > 1)
        nCount += ReadArrived(port, pBuffer + 1, nMax - 1, FALSE);
    return nCount;
}

// What has arrived, at most nMax bytes; when nothing has and bWait is set, the first byte to
// come, for which the port's timeouts wait up to kReadWaitMs. (A read of more than has arrived
// would also end with the first byte on Windows under those timeouts; Wine 8 waits for the whole
// count instead.)
DWORD CSerialPort::ReadArrived(HANDLE hPort, BYTE* pBuffer, DWORD nMax, BOOL bWait) {
    DWORD errors = 0;
    COMSTAT status{};
    ClearCommError(hPort, &errors, &status);  // clears a pending line error
    DWORD nWanted = std::min(status.cbInQue, nMax);
    if (nWanted == 0 && !bWait)
        return 0;
    nWanted = std::max<DWORD>(nWanted, 1);
    DWORD count = 0;
    if (ReadFile(hPort, pBuffer, nWanted, &count, &m_ovRead))
        return count;
    if (GetLastError() != ERROR_IO_PENDING)
        return 0;
    // The wait for a first byte; a close on the other thread ends it, with nothing.
    if (!GetOverlappedResult(hPort, &m_ovRead, &count, TRUE))
        return 0;
    return count;
}

CString CSerialPort::GetErrorText() const {
    CString text(m_szPortName, static_cast<int>(strnlen(m_szPortName, sizeof m_szPortName)));
    text += " ";
    text += SerialErrorText(m_nLastError);
    return text;
}
