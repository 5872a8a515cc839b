// SPDX-License-Identifier: MIT
#include "serial/ComPortRule.h"

#include <algorithm>
#include <set>

#include "platform/com_names/com_names.h"

std::vector<int> ChooseBoxPorts(const std::vector<ListedComPort>& listed,
                                const std::vector<std::string>& variables, int nNumbers) {
    // What the variables name: a COM name its port, any other value the system's own COMn.
    std::set<int> claimed;
    std::vector<int> byVariable(static_cast<size_t>(std::max(nNumbers, 0)) + 1, 0);
    for (size_t n = 1; n < variables.size(); ++n) {
        if (variables[n].empty())
            continue;
        const int nNamed = com_names::ParseComDeviceName(variables[n]);
        const int nPort = nNamed != 0 ? nNamed : static_cast<int>(n);
        claimed.insert(nPort);
        if (n < byVariable.size())
            byVariable[n] = nPort;
    }
    std::vector<ListedComPort> free;
    std::set<int> listedNumbers;
    for (const ListedComPort& port : listed) {
        listedNumbers.insert(port.nNumber);
        if (port.nNumber != 0 && claimed.count(port.nNumber) == 0)
            free.push_back(port);
    }
    std::stable_sort(free.begin(), free.end(), [](const ListedComPort& a, const ListedComPort& b) {
        return a.bUsb != b.bUsb ? a.bUsb != FALSE : a.nNumber < b.nNumber;
    });
    std::vector<int> ports;
    size_t nNext = 0;
    for (int n = 1; n <= nNumbers; ++n) {
        int nPort = byVariable[static_cast<size_t>(n)];
        if (nPort == 0 && nNext < free.size())
            nPort = free[nNext++].nNumber;
        if (nPort == 0 && listedNumbers.count(n) == 0 && claimed.count(n) == 0)
            nPort = n;
        ports.push_back(nPort);
    }
    return ports;
}
