// SPDX-License-Identifier: MIT
// The log on POSIX files: O_APPEND, write() until every byte is out, fsync(); a file known by
// its device and inode.
#include <fcntl.h>
#include <libgen.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "cli/station/LogFile.h"

namespace cli {
namespace {

// The kernel's own files: regular to stat(), but no disk keeps what is written to them.
struct KernelFilesystem {
    decltype(statfs::f_type) type;
    const char* name;
};

constexpr KernelFilesystem kKernelFilesystems[] = {
    {PROC_SUPER_MAGIC, "proc"},       {SYSFS_MAGIC, "sysfs"},
    {DEBUGFS_MAGIC, "debugfs"},       {TRACEFS_MAGIC, "tracefs"},
    {CGROUP_SUPER_MAGIC, "cgroup"},   {CGROUP2_SUPER_MAGIC, "cgroup2"},
    {SECURITYFS_MAGIC, "securityfs"},
};

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "not a regular file";
}

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

std::string WhyNotARegularFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return "";
    if (!S_ISREG(info.st_mode))
        return KindOf(info.st_mode);
    struct statfs filesystem {};
    if (statfs(path.c_str(), &filesystem) != 0)
        return "";
    for (const KernelFilesystem& kernel : kKernelFilesystems) {
        if (filesystem.f_type == kernel.type)
            return std::string("a file of the kernel's ") + kernel.name + " filesystem";
    }
    return "";
}

bool IdentityOfFile(int fd, FileIdentity* identity) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return false;
    *identity = IdentityOf(info);
    return true;
}

bool IdentityOfPath(const std::string& path, FileIdentity* identity) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    *identity = IdentityOf(info);
    return true;
}

int OpenForAppending(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EACCES)
        fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    return fd;
}

bool IsRegularFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadLastByte(int fd, char* byte) {
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_size > 0 && pread(fd, byte, 1, info.st_size - 1) == 1;
}

long ReadAt(int fd, uint64_t offset, char* data, size_t count) {
    ssize_t got;
    do {
        got = pread(fd, data, count, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

long WriteSome(int fd, const char* data, size_t count) {
    ssize_t written;
    do {
        written = write(fd, data, count);
    } while (written < 0 && errno == EINTR);
    return static_cast<long>(written);
}

bool SaveToDisk(int fd) {
    return fsync(fd) == 0;
}

void SaveFolderEntry(const std::string& path) {
    std::string copy = path;
    const int folder = open(dirname(copy.data()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    fsync(folder);
    close(folder);
}

void CloseFile(int fd) {
    close(fd);
}

}  // namespace cli
