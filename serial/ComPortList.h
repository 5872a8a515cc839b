// SPDX-License-Identifier: MIT
// CComPortList: the machine's COM ports as the system lists them (the setup API's COM port
// class), and which of them each number of the port box opens, by the rule of
// serial/ComPortRule.h.
#ifndef KORVANE_SERIAL_COMPORTLIST_H
#define KORVANE_SERIAL_COMPORTLIST_H

#include <windows.h>

#include <vector>

#include "platform/afx/cstring.h"

class CComPortList {
public:
    // Reads the system's list and the variables again, for box numbers 1 to nNumbers.
    void Refresh(int nNumbers);
    // The COM number box number nNumber (1 for the first) opens; 0 when nothing is left for it.
    int PortNumberOf(int nNumber) const;
    // For a person: the port behind the number ("COM7 — USB-SERIAL CH340"), or that there is
    // none (and which ports have no number at all).
    CString Describe(int nNumber) const;

private:
    struct ListedPort {
        int nNumber;  // 0 for a port without a COM number
        CString strDescription;
        BOOL bUsb;
    };
    void ReadSystemList();
    const ListedPort* Find(int nPortNumber) const;

    std::vector<ListedPort> m_ports;
    std::vector<int> m_portNumbers;  // of box numbers 1, 2, ...
};

#endif
