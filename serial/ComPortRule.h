// SPDX-License-Identifier: MIT
// Which COM port each number of the port box opens, the same rule on every system:
//
// - KORVANE_COMn, when set, names the port of number n. A COM name ("COM7", "\\.\COM7", as
//   platform/com_names/ reads them) names that port; any other value is the system's to
//   resolve, and the system's own COMn then opens it (Linux names devices by path this way).
// - The numbers left free take the listed ports that no variable names, USB adapters first,
//   each kind in COM number order.
// - A number with nothing left for it opens its own COMn, unless that is another number's port
//   (then it opens none, 0).
//
// On Linux the system's COM numbers follow this rule already, so number n opens COMn there.
#ifndef KORVANE_SERIAL_COMPORTRULE_H
#define KORVANE_SERIAL_COMPORTRULE_H

#include <windef.h>

#include <string>
#include <vector>

// A port the system lists: its COM number (0 for none) and whether it is a USB adapter.
struct ListedComPort {
    int nNumber;
    BOOL bUsb;
};

// The port number each box number from 1 to nNumbers opens, in order. variables[n] is the value
// of KORVANE_COMn, empty when it is not set, for n from 1 to com_names::kMaxComNumber.
std::vector<int> ChooseBoxPorts(const std::vector<ListedComPort>& listed,
                                const std::vector<std::string>& variables, int nNumbers);

#endif
