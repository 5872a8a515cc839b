// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/port_holders.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/serial_ports/src/device_identity.h"
#include "platform/serial_ports/src/process_files.h"
#include "platform/serial_ports/src/sysfs_files.h"

namespace serial_ports {
namespace {

// Lock files hold the owner's process id in text, usually padded to ten columns.
pid_t LockOwner(const std::string& path) {
    std::ifstream file(path);
    long pid = 0;
    // A missing file or one that doesn't start with a number ends here too. The upper bound is
    // tested while the value is still a long, before the cast could change it.
    if (!(file >> pid) || pid <= 0 || pid > INT_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

// Finds or adds the entry for a process, so one that both owns the lock and has the port open ends
// up as one holder with both flags. The reference holds only until the next holder is added to
// this port; callers set their flag at once.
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
    // /dev/pts/3 has the parent /dev/pts, so no lock file is sought under the bare name "3".
    return std::filesystem::path(port.device).parent_path().lexically_normal() ==
           std::filesystem::path(root.dev).lexically_normal();
}

void FindLockOwners(const SystemRoot& root, pid_t self, std::vector<PortInfo>* ports) {
    for (PortInfo& port : *ports) {
        if (!LockedByName(root, port))
            continue;
        const pid_t owner = LockOwner(root.lock + "/LCK.." + port.name);
        // A lock file can outlast its owner, so the owner counts only while it has a directory
        // under proc.
        if (owner != 0 && owner != self && IsDirectory(root.proc + "/" + std::to_string(owner)))
            HolderFor(root, owner, &port).holdsLock = true;
    }
}

// Every device known by what it is; a device that cannot be looked at is found in no process.
class OpenerSearch {
public:
    OpenerSearch(const SystemRoot& root, std::vector<PortInfo>* ports, HolderSearch search)
        : root_(root), ports_(*ports), search_(search) {
        // One identity per port at the same index; Offer and Done rely on the two lists staying in
        // step.
        for (const PortInfo& port : ports_)
            devices_.push_back(IdentityOf(port.device));
    }

    // False once every port that can be found has its first holder.
    bool Offer(pid_t pid, const DeviceIdentity& file) {
        for (size_t i = 0; i < devices_.size(); ++i) {
            // In a search for the first holder, a port whose lock owner was already found is
            // passed over here.
            if (file == devices_[i] && (search_ == HolderSearch::kEvery || !Found(i)))
                HolderFor(root_, pid, &ports_[i]).hasOpen = true;
        }
        return !Done();
    }

    bool Done() const {
        if (search_ != HolderSearch::kFirst)
            return false;
        for (size_t i = 0; i < devices_.size(); ++i) {
            // An unknown identity equals nothing, so waiting for such a device would drag the
            // search through every process in vain.
            if (devices_[i].known && !Found(i))
                return false;
        }
        return true;
    }

private:
    bool Found(size_t port) const { return !ports_[port].holders.empty(); }

    const SystemRoot& root_;
    std::vector<PortInfo>& ports_;
    HolderSearch search_;
    std::vector<DeviceIdentity> devices_;
};

void FindOpeners(const SystemRoot& root, pid_t self, std::vector<PortInfo>* ports,
                 HolderSearch search) {
    OpenerSearch openers(root, ports, search);
    // Lock owners may already have given each port its holder, which spares the walk over the
    // processes.
    if (openers.Done())
        return;
    ForEachOpenFile(root.proc, self, [&openers](pid_t pid, const DeviceIdentity& file) {
        return openers.Offer(pid, file);
    });
}

}  // namespace

void FindHolders(const SystemRoot& root, std::vector<PortInfo>* ports, HolderSearch search) {
    if (ports->empty())
        return;
    const pid_t self = getpid();
    // Lock owners come first because they count as found when the search for openers decides
    // whether to go on.
    FindLockOwners(root, self, ports);
    FindOpeners(root, self, ports, search);
    for (PortInfo& port : *ports) {
        std::sort(port.holders.begin(), port.holders.end(),
                  [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    }
}

std::vector<PortHolder> HoldersOf(const std::string& path, const SystemRoot& root,
                                  HolderSearch search) {
    return HoldersOfEach({path}, root, search).front();
}

std::vector<std::vector<PortHolder>> HoldersOfEach(const std::vector<std::string>& paths,
                                                   const SystemRoot& root, HolderSearch search) {
    std::vector<PortInfo> ports(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        ports[i].device = paths[i];
        ports[i].name = std::filesystem::path(paths[i]).filename().string();
    }
    FindHolders(root, &ports, search);
    std::vector<std::vector<PortHolder>> holders;
    for (PortInfo& port : ports)
        holders.push_back(std::move(port.holders));
    return holders;
}

}  // namespace serial_ports
