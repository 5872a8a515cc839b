// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/process_files.h"

#include <dirent.h>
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

// False when the visitor ended the walk.
bool VisitProcess(int procFd, pid_t pid, const OpenFileVisitor& visit) {
    const int fdFolder =
        openat(procFd, (std::to_string(pid) + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder < 0)
        return true;  // gone meanwhile, or not ours to see
    DIR* files = fdopendir(fdFolder);
    if (files == nullptr) {
        close(fdFolder);
        return true;
    }
    bool going = true;
    while (going) {
        const dirent* entry = readdir(files);
        if (entry == nullptr)
            break;
        struct stat info {};
        if (entry->d_name[0] != '.' && fstatat(fdFolder, entry->d_name, &info, 0) == 0)
            going = visit(pid, IdentityOf(info));
    }
    closedir(files);
    return going;
}

}  // namespace

void ForEachOpenFile(const std::string& procRoot, pid_t self, const OpenFileVisitor& visit) {
    const int procFd = open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return;
    DIR* processes = fdopendir(dup(procFd));
    if (processes != nullptr) {
        while (const dirent* entry = readdir(processes)) {
            const pid_t pid = ProcessIdOf(entry->d_name);
            if (pid != 0 && pid != self && !VisitProcess(procFd, pid, visit))
                break;
        }
        closedir(processes);
    }
    close(procFd);
}

}  // namespace serial_ports
