// SPDX-License-Identifier: MIT
// Small readers for the files the kernel publishes: one-line attributes and symbolic links.
// None of them throws; a file that cannot be read reads as empty.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_SYSFS_FILES_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_SYSFS_FILES_H

#include <string>
#include <vector>

namespace serial_ports {

// The first line of a file without its trailing blanks; empty when it cannot be read.
std::string ReadAttribute(const std::string& path);

// The last component of where a link points ("../../bus/usb/drivers/ftdi_sio" gives
// "ftdi_sio"); empty when `path` is no link.
std::string LinkTargetName(const std::string& path);

// The names in a directory, in no particular order; empty when it cannot be read.
std::vector<std::string> DirectoryEntries(const std::string& path);

bool IsDirectory(const std::string& path);

}  // namespace serial_ports

#endif
