// SPDX-License-Identifier: MIT
// The files every process has open, read from /proc as fuser reads them. Each process's fd
// folder is opened once and each of its files looked at relative to it: one lookup a file, no
// path built or walked again. A machine with some hundred processes has thousands of them.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_PROCESS_FILES_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_PROCESS_FILES_H

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/serial_ports/src/device_identity.h"

namespace serial_ports {

// Returns false to end the walk.
using OpenFileVisitor = std::function<bool(pid_t pid, const DeviceIdentity& file)>;

// Offers every open file of every process under `procRoot` but `self` to `visit`, process by
// process in the order the folder lists them. Processes whose files we may not see (another
// user's, when not root) are passed over, as fuser passes them over.
void ForEachOpenFile(const std::string& procRoot, pid_t self, const OpenFileVisitor& visit);

}  // namespace serial_ports

#endif
