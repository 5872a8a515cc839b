// SPDX-License-Identifier: MIT
// CSerialPort: one COM port, opened by number with a settings word, written and read through
// overlapped records, closed, and able to say in words why its last operation failed.
#ifndef KORVANE_SERIAL_SERIALPORT_H
#define KORVANE_SERIAL_SERIALPORT_H

#include <atomic>

#include <windows.h>

#include "platform/afx/cstring.h"
#include "serial/SerialErrors.h"
#include "serial/SerialSettings.h"

class CSerialPort {
public:
    CSerialPort() = default;
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens COM<nPort> (1 to com_names::kMaxComNumber) and sets queues, event mask, timeouts and
    // the line format. 0 on success; -1 with the reason in the last-error code, the port then
    // closed again. A port that is already open is left alone and the call fails with
    // SERIAL_E_OPEN.
    int Open(SerialSettings settings, int nPort);
    // Sets baud rate, data bits, parity and stop bits; 0, or -1 with SERIAL_E_CONFIG.
    int ApplySettings(SerialSettings settings);
    // 0 when closed (or not open at all); -1 with SERIAL_E_CLOSE, the port then still open.
    // The last-error code is kept either way.
    int Close();

    // Blocks until the bytes have gone out or the write timeout ran out; the count sent, 0 on
    // failure. Only the user-interface thread writes.
    DWORD Write(const BYTE* pData, DWORD nLength);
    // Takes at most nMax of the bytes already received, or when none have, waits up to 100 ms
    // for the first to come; never waits for more. 0 when none came, when the port is closed or
    // when it is closed during the call. Runs on the receive thread: the
    // user-interface thread may close the port meanwhile, but opens it again only once the
    // reading thread has stopped.
    DWORD Read(BYTE* pBuffer, DWORD nMax);

    // The port name, a blank and the text of the last-error code.
    CString GetErrorText() const;

    int GetLastErrorCode() const { return m_nLastError; }
    BOOL IsOpen() const { return m_bOpen; }

private:
    DWORD ReadArrived(HANDLE hPort, BYTE* pBuffer, DWORD nMax, BOOL bWait);
    int ConfigurePort(SerialSettings settings);
    BOOL SetPortTimeouts();
    void SetPortName(int nPort);

    // The receive thread reads the handle while the user-interface thread closes the port.
    std::atomic<HANDLE> m_hPort{nullptr};
    int m_nLastError = SERIAL_OK;
    char m_szPortName[8] = "COM";  // "COM" and the port number (1 to 4096); the rest zero bytes
    BOOL m_bOpen = FALSE;
    // Zeroed as the system's records must be: Open gives each its event.
    OVERLAPPED m_ovRead{};
    OVERLAPPED m_ovWrite{};
};

#endif
