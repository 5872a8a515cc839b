// SPDX-License-Identifier: MIT
#include "tests/platform/serial_ports/fake_system.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/serial_ports/com_numbers.h"

namespace ports_test {
namespace {

namespace fs = std::filesystem;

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
    fs::create_directories(link.parent_path());
    fs::create_symlink(fs::relative(target, link.parent_path()), link);
}

}  // namespace

FakeSystem::FakeSystem() {
    std::string pattern = (fs::temp_directory_path() / "korvane-ports-XXXXXX").string();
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
    if (!fs::is_symlink(uart / "driver"))
        Link(sys / "bus/platform/drivers" / driver, uart / "driver");
    fs::path device = uart;
    if (layout == UartLayout::kSerialBase) {
        const fs::path ctrl = uart / (driver + ":0");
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

void FakeSystem::WriteLockFile(const std::string& name, const std::string& content) {
    WriteFile(fs::path(root_.lock) / ("LCK.." + name), content);
}

ComVariables::ComVariables() {
    for (int number = 1; number <= serial_ports::kMaxComNumber; ++number) {
        const std::string name = "KORVANE_COM" + std::to_string(number);
        if (const char* value = std::getenv(name.c_str())) {
            saved_[name] = value;
            unsetenv(name.c_str());
        }
    }
}

ComVariables::~ComVariables() {
    for (int number = 1; number <= serial_ports::kMaxComNumber; ++number)
        unsetenv(("KORVANE_COM" + std::to_string(number)).c_str());
    for (const auto& [name, value] : saved_)
        setenv(name.c_str(), value.c_str(), 1);
}

void ComVariables::Set(int number, const std::string& device) {
    setenv(("KORVANE_COM" + std::to_string(number)).c_str(), device.c_str(), 1);
}

}  // namespace ports_test
