// SPDX-License-Identifier: MIT
// The log on POSIX files: O_APPEND, write() until every byte is out, fsync().
#include "cli/StationLog.h"

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

// Opens a log for appending and adds lines through a loop that finishes short writes; the object
// owns the descriptor until its destructor closes it. Failure words come from errno, so they are
// built before CloseFile or another call can change it.
std::string Failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " the log " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const char* data, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Whether the file ends in the middle of a line (its last byte is no newline).
bool EndsMidLine(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size == 0)
        return false;
    char last = '\n';
    return pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

// A log made just now is on the disk only once its folder's entry is.
void SyncFolder(const std::string& path) {
    std::string copy = path;
    const int folder = open(dirname(copy.data()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    fsync(folder);
    close(folder);
}

}  // namespace

std::unique_ptr<StationLog> StationLog::Open(const std::string& path, std::string* error) {
    struct stat before {};
    const bool existed = stat(path.c_str(), &before) == 0;
    int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EACCES)
        fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        *error = Failure("open", path);
        return nullptr;
    }
    struct stat info {};
    fstat(fd, &info);
    const bool regular = S_ISREG(info.st_mode);
    if (regular && EndsMidLine(fd) && !WriteAll(fd, "\n", 1)) {
        *error = Failure("write", path);
        close(fd);
        return nullptr;
    }
    if (regular && !existed)
        SyncFolder(path);
    return std::unique_ptr<StationLog>(new StationLog(fd, path, regular));
}

StationLog::~StationLog() {
    close(fd_);
}

bool StationLog::Append(const std::string& line, std::string* error) {
    const std::string text = line + "\n";
    if (!WriteAll(fd_, text.data(), text.size())) {
        *error = Failure("write", path_);
        return false;
    }
    if (syncable_ && fsync(fd_) != 0) {
        *error = Failure("save", path_);
        return false;
    }
    return true;
}

}  // namespace cli
