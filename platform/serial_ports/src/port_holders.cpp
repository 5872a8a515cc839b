// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/port_holders.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/serial_ports/src/device_identity.h"
#include "platform/serial_ports/src/sysfs_files.h"

namespace serial_ports {
namespace {

bool IsProcessId(const std::string& name) {
    return !name.empty() && name.size() < 10 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Lock files hold the owner's process id in text, usually padded to ten columns.
pid_t LockOwner(const std::string& path) {
    std::ifstream file(path);
    long pid = 0;
    if (!(file >> pid) || pid <= 0 || pid > INT_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

PortHolder& HolderFor(const SystemRoot& root, pid_t pid, PortInfo* port) {
    for (PortHolder& holder : port->holders) {
        if (holder.pid == pid)
            return holder;
    }
    PortHolder holder;
    holder.pid = pid;
    holder.command = ReadAttribute(root.proc + "/" + std::to_string(pid) + "/comm");
    port->holders.push_back(holder);
    return port->holders.back();
}

// Lock files name a device by its name in /dev: ttyUSB0 for /dev/ttyUSB0.
bool LockedByName(const SystemRoot& root, const PortInfo& port) {
    return std::filesystem::path(port.device).parent_path().lexically_normal() ==
           std::filesystem::path(root.dev).lexically_normal();
}

void FindLockOwners(const SystemRoot& root, pid_t self, std::vector<PortInfo>* ports) {
    for (PortInfo& port : *ports) {
        if (!LockedByName(root, port))
            continue;
        const pid_t owner = LockOwner(root.lock + "/LCK.." + port.name);
        if (owner != 0 && owner != self && IsDirectory(root.proc + "/" + std::to_string(owner)))
            HolderFor(root, owner, &port).holdsLock = true;
    }
}

void FindOpeners(const SystemRoot& root, pid_t self, std::vector<PortInfo>* ports) {
    std::vector<DeviceIdentity> devices;
    for (const PortInfo& port : *ports)
        devices.push_back(IdentityOf(port.device));
    for (const std::string& process : DirectoryEntries(root.proc)) {
        if (!IsProcessId(process) || std::stoi(process) == self)
            continue;
        const std::string fdDir = root.proc + "/" + process + "/fd";
        for (const std::string& fd : DirectoryEntries(fdDir)) {
            const DeviceIdentity opened = IdentityOf(fdDir + "/" + fd);
            for (size_t i = 0; i < devices.size(); ++i) {
                if (opened == devices[i])
                    HolderFor(root, std::stoi(process), &(*ports)[i]).hasOpen = true;
            }
        }
    }
}

}  // namespace

void FindHolders(const SystemRoot& root, std::vector<PortInfo>* ports) {
    if (ports->empty())
        return;
    const pid_t self = getpid();
    FindLockOwners(root, self, ports);
    FindOpeners(root, self, ports);
    for (PortInfo& port : *ports) {
        std::sort(port.holders.begin(), port.holders.end(),
                  [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    }
}

std::vector<PortHolder> HoldersOf(const std::string& path, const SystemRoot& root) {
    return HoldersOfEach({path}, root).front();
}

std::vector<std::vector<PortHolder>> HoldersOfEach(const std::vector<std::string>& paths,
                                                   const SystemRoot& root) {
    std::vector<PortInfo> ports(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        ports[i].device = paths[i];
        ports[i].name = std::filesystem::path(paths[i]).filename().string();
    }
    FindHolders(root, &ports);
    std::vector<std::vector<PortHolder>> holders;
    for (PortInfo& port : ports)
        holders.push_back(std::move(port.holders));
    return holders;
}

}  // namespace serial_ports
