// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/by_id_names.h"

#include <algorithm>
#include <filesystem>

#include "platform/serial_ports/src/sysfs_files.h"

namespace serial_ports {

namespace fs = std::filesystem;

// udev writes relative links ("../../ttyUSB0"), so the target is worked out by name: the device
// node need not be looked at, and a link whose device has gone matches nothing.
void AttachByIdNames(const std::string& devRoot, std::vector<PortInfo>* ports) {
    const fs::path dir = fs::path(devRoot) / "serial" / "by-id";
    std::vector<std::string> names = DirectoryEntries(dir.string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::error_code error;
        const fs::path target = fs::read_symlink(dir / name, error);
        if (error)
            continue;
        const fs::path resolved = (target.is_absolute() ? target : dir / target).lexically_normal();
        for (PortInfo& port : *ports) {
            if (port.byId.empty() && fs::path(port.device).lexically_normal() == resolved)
                port.byId = (dir / name).string();
        }
    }
}

}  // namespace serial_ports
