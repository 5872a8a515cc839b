// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/process_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace serial_ports {
namespace {

// A process's folder is named by its id alone.
pid_t ProcessIdOf(const char* name) {
    char* end = nullptr;
    const long pid = std::strtol(name, &end, 10);
    return name[0] >= '1' && name[0] <= '9' && *end == '\0' && pid > 0 ? static_cast<pid_t>(pid)
                                                                       : 0;
}

// Calls visit(name) for each entry of the folder open on `folder`, until it returns false; false
// then. Raw getdents64 rather than readdir: fdopendir would look at the folder and its flags
// again first, two calls more for every process of the machine.
template <class Visit>
bool ForEachEntry(int folder, Visit visit) {
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t length = getdents64(folder, buffer, sizeof buffer);
        if (length <= 0)
            return true;
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_name[0] != '.' && !visit(entry->d_name))
                return false;
        }
    }
}

// False when the visitor ended the walk.
bool VisitProcess(int procFd, pid_t pid, const OpenFileVisitor& visit) {
    const int fdFolder =
        openat(procFd, (std::to_string(pid) + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder < 0)
        return true;  // gone meanwhile, or not ours to see
    const bool going = ForEachEntry(fdFolder, [&](const char* name) {
        struct stat info {};
        return fstatat(fdFolder, name, &info, 0) != 0 || visit(pid, IdentityOf(info));
    });
    close(fdFolder);
    return going;
}

}  // namespace

void ForEachOpenFile(const std::string& procRoot, pid_t self, const OpenFileVisitor& visit) {
    const int procFd = open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return;
    ForEachEntry(procFd, [&](const char* name) {
        const pid_t pid = ProcessIdOf(name);
        return pid == 0 || pid == self || VisitProcess(procFd, pid, visit);
    });
    close(procFd);
}

}  // namespace serial_ports
