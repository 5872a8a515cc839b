// SPDX-License-Identifier: MIT
// A machine made of files: the parts of sysfs, /dev, /proc and /run/lock that port discovery
// reads, laid out as the kernel and udev lay them out, in a temporary directory. Tests plug
// adapters in, take them out, start processes that hold ports, and list what discovery sees.
#ifndef KORVANE_TESTS_PLATFORM_SERIAL_PORTS_FAKE_SYSTEM_H
#define KORVANE_TESTS_PLATFORM_SERIAL_PORTS_FAKE_SYSTEM_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace ports_test {

struct UsbAdapter {
    std::string name;  // ttyUSB0, ttyACM0
    std::string driver = "ftdi_sio";
    std::string vendorId = "0403";
    std::string productId = "6001";
    std::string manufacturer;
    std::string product;
    std::string serial;
    std::string byId;             // the link's name under /dev/serial/by-id; empty: no link
    std::string usbPath = "1-1";  // where on the bus: 1-1, 1-2, 3-1.4, ...
};

class FakeSystem {
public:
    FakeSystem();
    ~FakeSystem();
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    const serial_ports::SystemRoot& Root() const { return root_; }
    std::string Device(const std::string& name) const { return root_.dev + "/" + name; }
    std::string ById(const std::string& link) const { return root_.dev + "/serial/by-id/" + link; }

    // A usb-serial converter (ttyUSB) or, when the name starts with ttyACM, a CDC ACM modem.
    void PlugUsb(const UsbAdapter& adapter);
    // Takes the adapter away again: its sysfs entries, its node and its by-id link.
    void Unplug(const std::string& name);
    // An on-board port; uartType "0" is a legacy entry without a UART behind it. Linux 6.5 and
    // later put serial-base "ctrl" and "port" devices between the UART's device and its tty.
    enum class UartLayout { kSerialBase, kDirect };
    void AddUart(const std::string& name, const std::string& uartType = "4",
                 const std::string& driver = "serial8250",
                 UartLayout layout = UartLayout::kSerialBase);
    // A virtual console or the like: a tty without a device.
    void AddVirtualTty(const std::string& name);
    // The kernel's consoles as its command line gave them: "ttyS0", "tty0 ttyS0".
    void SetConsoles(const std::string& active);
    // This process's controlling terminal as /proc/self/stat gives it; 0, 0 for none.
    void SetControllingTerminal(unsigned major, unsigned minor);

    // A process with the given files open (fds 3, 4, ...).
    void StartProcess(pid_t pid, const std::string& command, const std::vector<std::string>& files);
    void WriteLockFile(const std::string& name, const std::string& content);

    std::vector<serial_ports::PortInfo> List() const {
        return serial_ports::ListSerialPorts(root_);
    }

private:
    std::string base_;
    serial_ports::SystemRoot root_;
    std::map<std::string, std::string> sysfsDirs_;  // port name to its device directory
};

// Clears every KORVANE_COM... variable for the life of the object and puts the old values back
// after.
class ComVariables {
public:
    ComVariables();
    ~ComVariables();
    ComVariables(const ComVariables&) = delete;
    ComVariables& operator=(const ComVariables&) = delete;
    void Set(int number, const std::string& device);
    // Any variable, KORVANE_COM01 for one, which the numbering passes over.
    void SetNamed(const std::string& name, const std::string& value);

private:
    std::map<std::string, std::string> saved_;
};

}  // namespace ports_test

#endif
