// SPDX-License-Identifier: MIT
// sysfs rather than libudev: every attribute the listing needs (driver, ids, the USB strings)
// is a sysfs file, the by-id names are plain links in /dev, and reading sysfs directly lets the
// very code that runs on a user's machine run on a tree a test builds. libudev reads a fixed
// /sys and its database needs a running udev, which containers and chroots often lack.
#include "platform/serial_ports/src/tty_ports.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/serial_ports/src/sysfs_files.h"

namespace serial_ports {
namespace {

namespace fs = std::filesystem;

// serial_core reports the UART it found; 0 is "none", what the kernel leaves for legacy ttyS
// entries it reserves without hardware behind them.
constexpr char kNoUart[] = "0";

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Contains(const fs::path& outer, const fs::path& inner) {
    const auto mismatch =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first;
    return mismatch == outer.end();
}

// The USB device a port hangs off is the nearest ancestor that carries the vendor id; the
// interface and the usb-serial port in between carry none.
void FillUsbIdentity(const fs::path& deviceDir, const fs::path& sysfs, PortInfo* port) {
    for (fs::path dir = deviceDir; Contains(sysfs, dir) && dir != sysfs; dir = dir.parent_path()) {
        const std::string vendor = ReadAttribute((dir / "idVendor").string());
        const std::string product = ReadAttribute((dir / "idProduct").string());
        if (vendor.empty() || product.empty())
            continue;
        port->usb = true;
        port->vendorId = LowerCase(vendor);
        port->productId = LowerCase(product);
        port->manufacturer = ReadAttribute((dir / "manufacturer").string());
        port->product = ReadAttribute((dir / "product").string());
        port->serial = ReadAttribute((dir / "serial").string());
        return;
    }
}

// Since Linux 6.5 a UART's tty hangs off "port" and "ctrl" devices of the serial-base bus;
// the driver worth naming (serial8250, pl011, ...) is on the device above them.
std::string DriverName(const fs::path& deviceDir, const fs::path& sysfs) {
    fs::path dir = deviceDir;
    while (LinkTargetName((dir / "subsystem").string()) == "serial-base" && dir != sysfs)
        dir = dir.parent_path();
    return LinkTargetName((dir / "driver").string());
}

bool ReadPort(const fs::path& classDir, const SystemRoot& root, const fs::path& sysfs,
              PortInfo* port) {
    // Most ttys are virtual consoles without a device link: one look rules each out, where
    // resolving the link's whole path would cost a dozen.
    std::error_code error;
    if (!fs::is_symlink(classDir / "device", error))
        return false;
    const fs::path deviceDir = fs::canonical(classDir / "device", error);
    if (error)
        return false;
    if (ReadAttribute((classDir / "type").string()) == kNoUart)
        return false;
    port->name = classDir.filename().string();
    port->device = root.dev + "/" + port->name;
    port->driver = DriverName(deviceDir, sysfs);
    FillUsbIdentity(deviceDir, sysfs, port);
    return true;
}

}  // namespace

std::vector<PortInfo> ReadTtyPorts(const SystemRoot& root) {
    std::error_code error;
    const fs::path sysfs = fs::canonical(root.sysfs, error);
    std::vector<PortInfo> ports;
    if (error)
        return ports;
    const fs::path classDir = sysfs / "class" / "tty";
    for (const std::string& name : DirectoryEntries(classDir.string())) {
        PortInfo port;
        if (ReadPort(classDir / name, root, sysfs, &port))
            ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace serial_ports
