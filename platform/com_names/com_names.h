// SPDX-License-Identifier: MIT
// The names of COM ports: one rule for every part of Korvane on both systems, the window's port
// box and its KORVANE_COMn variables, the COM port API of the Linux face, the port discovery and
// korvane-cli's PORT arguments.
//
// A COM name is "COM" in any letter case and a number from 1 to kMaxComNumber without leading
// zeros: COM1, com12, COM4096. The device namespace form "\\.\COM12" names the same port.
// "COM0", "COM007" and "COM4097" are COM names written wrong: a number is meant, but none that a
// port can carry.
//
// Plain C++ on the standard library alone, so that the program (above the Win32 face) and the
// platform (behind it, and korvane-cli on it) share it: Windows has no call that reads the
// number of a port's name, and the setup API gives "COM7" as text.
#ifndef KORVANE_PLATFORM_COM_NAMES_COM_NAMES_H
#define KORVANE_PLATFORM_COM_NAMES_COM_NAMES_H

#include <string_view>

namespace com_names {

// The highest number Windows gives a COM port: its COM port database arbitrates up to 4096.
constexpr int kMaxComNumber = 4096;

// The number of a COM name; 0 for any other name, the device namespace form included.
int ParseComName(std::string_view name);

// The number of a COM name in either form, "COM12" or "\\.\COM12"; 0 for any other name.
int ParseComDeviceName(std::string_view name);

// Whether `name` is "COM" and digits alone that make no COM name (COM0, COM007, COM4097): a
// number written wrong rather than the name of a file.
bool IsMalformedComName(std::string_view name);

}  // namespace com_names

#endif
