// SPDX-License-Identifier: MIT
#include "tests/platform/serial_ports/fake_system.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/serial_ports/com_numbers.h"

namespace ports_test {
namespace {

namespace fs = std::filesystem;

// Writes directories, plain files and symbolic links under one temporary directory, so that
// discovery given this root reads them as sysfs, /dev, /proc and the lock directory. A hardware
// port is a device directory with its tty below it, a link to that tty in class/tty and an empty
// file as its node. Plugging in also records the device's directory under the port's name, which
// unplugging needs to find it again. Separately, ComVariables edits this process's own environment
// and restores it.
constexpr char kUsbHost[] = "devices/pci0000:00/0000:00:14.0/usb1";

void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

void WriteAttribute(const fs::path& dir, const std::string& name, const std::string& value) {
    if (!value.empty())  // the kernel leaves out a string the device does not have
        WriteFile(dir / name, value + "\n");
}

// Links as the kernel makes them: relative to the link's own folder.
void Link(const fs::path& target, const fs::path& link) {
    // A tty at 1-2:1.0/ttyUSB0/tty/ttyUSB0 gets a device link reading "../..". The target need not
    // exist, and the driver directories are never made, so a driver can be read only from the last
    // part of its link. A link that is already there makes this throw.
    fs::create_directories(link.parent_path());
    fs::create_symlink(fs::relative(target, link.parent_path()), link);
}

}  // namespace

FakeSystem::FakeSystem() {
    std::string pattern = (fs::temp_directory_path() / "korvane-ports-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so base_ takes the string only after the call
    // has succeeded.
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    base_ = pattern;
    root_ = {base_ + "/sys", base_ + "/dev", base_ + "/proc", base_ + "/run/lock"};
    for (const std::string& dir : {root_.sysfs + "/class/tty", root_.dev, root_.proc, root_.lock})
        fs::create_directories(dir);
}

FakeSystem::~FakeSystem() {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
}

// Adapters plugged in at the same time need different names and bus paths: with a shared path the
// second driver link would already exist.
void FakeSystem::PlugUsb(const UsbAdapter& adapter) {
    const fs::path sys = root_.sysfs;
    const fs::path usbDevice = sys / kUsbHost / adapter.usbPath;
    WriteAttribute(usbDevice, "idVendor", adapter.vendorId);
    WriteAttribute(usbDevice, "idProduct", adapter.productId);
    WriteAttribute(usbDevice, "manufacturer", adapter.manufacturer);
    WriteAttribute(usbDevice, "product", adapter.product);
    WriteAttribute(usbDevice, "serial", adapter.serial);
    const fs::path interface = usbDevice / (adapter.usbPath + ":1.0");
    WriteAttribute(interface, "bInterfaceNumber", "00");
    Link(sys / "bus/usb/drivers" / adapter.driver, interface / "driver");
    // A usb-serial converter puts a port device between the interface and the tty; ACM does not.
    fs::path device = interface;
    // ttyUSB0 on 1-2 ends up at 1-2:1.0/ttyUSB0/tty/ttyUSB0, with a driver link on both levels;
    // ttyACM0 ends up at 1-2:1.0/tty/ttyACM0, with the interface's link alone.
    if (adapter.name.rfind("ttyACM", 0) != 0) {
        device = interface / adapter.name;
        Link(sys / "bus/usb-serial/drivers" / adapter.driver, device / "driver");
    }
    const fs::path tty = device / "tty" / adapter.name;
    WriteAttribute(tty, "dev", "188:0");
    Link(device, tty / "device");
    Link(tty, sys / "class/tty" / adapter.name);
    WriteFile(Device(adapter.name), "");
    if (!adapter.byId.empty())
        Link(Device(adapter.name), ById(adapter.byId));
    // The whole USB device is recorded, not just the tty, so that unplugging takes its ids and
    // interface away too.
    sysfsDirs_[adapter.name] = usbDevice.string();
}

void FakeSystem::Unplug(const std::string& name) {
    fs::remove_all(sysfsDirs_[name]);
    sysfsDirs_.erase(name);
    fs::remove(fs::path(root_.sysfs) / "class/tty" / name);
    fs::remove(Device(name));
    std::vector<fs::path> links;
    std::error_code error;
    const fs::path byId = root_.dev + "/serial/by-id";
    for (fs::directory_iterator it(byId, error), end; !error && it != end; it.increment(error)) {
        // Reads the link's text, such as "../../ttyUSB0", which still works although the node has
        // just been removed. Matches are gathered first so that the directory does not change
        // while it is being walked.
        if (fs::read_symlink(it->path()).filename() == name)
            links.push_back(it->path());
    }
    for (const fs::path& link : links)
        fs::remove(link);
}

void FakeSystem::AddUart(const std::string& name, const std::string& uartType,
                         const std::string& driver, UartLayout layout) {
    const fs::path sys = root_.sysfs;
    const fs::path uart = sys / "devices/platform" / driver;
    // Ports of one driver share this directory, so the second must not link again. The link
    // dangles, which is why is_symlink is asked: exists would follow it and answer false.
    if (!fs::is_symlink(uart / "driver"))
        Link(sys / "bus/platform/drivers" / driver, uart / "driver");
    fs::path device = uart;
    if (layout == UartLayout::kSerialBase) {
        const fs::path ctrl = uart / (driver + ":0");
        // ttyS1 becomes serial8250:0/serial8250:0.1. The name must hold a digit, or substr throws.
        device = ctrl / (driver + ":0." + name.substr(name.find_first_of("0123456789")));
        for (const auto& [dir, role] : {std::pair{ctrl, "ctrl"}, std::pair{device, "port"}}) {
            fs::create_directories(dir);
            if (!fs::is_symlink(dir / "driver")) {
                Link(sys / "bus/serial-base/drivers" / role, dir / "driver");
                Link(sys / "bus/serial-base", dir / "subsystem");
            }
        }
    }
    const fs::path tty = device / "tty" / name;
    WriteAttribute(tty, "type", uartType);
    Link(device, tty / "device");
    Link(tty, sys / "class/tty" / name);
    WriteFile(Device(name), "");
}

void FakeSystem::AddVirtualTty(const std::string& name) {
    const fs::path tty = fs::path(root_.sysfs) / "devices/virtual/tty" / name;
    WriteAttribute(tty, "dev", "4:0");
    Link(tty, fs::path(root_.sysfs) / "class/tty" / name);
    WriteFile(Device(name), "");
}

// The console is a virtual tty of its own whose "active" names the ports it writes to.
void FakeSystem::SetConsoles(const std::string& active) {
    // Works once per machine, as the console's class link cannot be made twice.
    AddVirtualTty("console");
    WriteFile(fs::path(root_.sysfs) / "devices/virtual/tty/console/active", active + "\n");
}

void FakeSystem::StartProcess(pid_t pid, const std::string& command,
                              const std::vector<std::string>& files) {
    const fs::path process = fs::path(root_.proc) / std::to_string(pid);
    WriteFile(process / "comm", command + "\n");
    fs::create_directories(process / "fd");
    int fd = 3;
    for (const std::string& file : files)
        fs::create_symlink(file, process / "fd" / std::to_string(fd++));
}

// The kernel's encoding of a device number in /proc: the minor's low byte, the major, then the
// minor's upper bits.
void FakeSystem::SetControllingTerminal(unsigned major, unsigned minor) {
    // Major 4, minor 300: 44 from the low byte, 1024 from the major and 1048576 from the upper
    // bits make 1049644. 0, 0 gives 0.
    const unsigned long encoded = (minor & 0xffu) | (major << 8) | ((minor & ~0xffu) << 12);
    // The terminal is the seventh field. The name holds spaces and parentheses, so a reader has to
    // count from the last closing one.
    WriteFile(fs::path(root_.proc) / "self/stat",
              "4242 (a (strange) name) S 1 4242 4242 " + std::to_string(encoded) + " 4242 0\n");
}

void FakeSystem::WriteLockFile(const std::string& name, const std::string& content) {
    WriteFile(fs::path(root_.lock) / ("LCK.." + name), content);
}

namespace {

// Every KORVANE_COM... variable set now, KORVANE_COM01 and the like included.
std::map<std::string, std::string> ComVariablesNow() {
    // Copied out before anything is unset, because unsetenv changes the array this loop walks.
    std::map<std::string, std::string> set;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const size_t equals = text.find('=');
        if (text.rfind("KORVANE_COM", 0) == 0 && equals != std::string::npos)
            set[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return set;
}

void UnsetAll(const std::map<std::string, std::string>& variables) {
    for (const auto& variable : variables)
        unsetenv(variable.first.c_str());
}

}  // namespace

ComVariables::ComVariables() : saved_(ComVariablesNow()) {
    UnsetAll(saved_);
}

ComVariables::~ComVariables() {
    // Clears what was set meanwhile first, since a name that is not in saved_ would otherwise
    // stay. Objects can nest as long as the inner one ends first.
    UnsetAll(ComVariablesNow());
    for (const auto& [name, value] : saved_)
        setenv(name.c_str(), value.c_str(), 1);
}

void ComVariables::Set(int number, const std::string& device) {
    SetNamed("KORVANE_COM" + std::to_string(number), device);
}

void ComVariables::SetNamed(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace ports_test
