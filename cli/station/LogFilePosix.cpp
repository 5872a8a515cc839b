// SPDX-License-Identifier: MIT
// The log on POSIX files: O_APPEND, write() until every byte is out, fsync().
#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/station/LogFile.h"

namespace cli {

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
