// SPDX-License-Identifier: MIT
// The state on POSIX files: flock() on the lock file, write() and fsync() of the new file,
// rename() over the old one, fsync() of the folder.
#include <fcntl.h>
#include <libgen.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/serials/StateFileCalls.h"

namespace cli {
namespace {

std::string Failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

bool SaveFolderOf(const std::string& path) {
    std::string copy = path;
    const int folder = open(dirname(copy.data()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool saved = fsync(folder) == 0;
    close(folder);
    return saved;
}

}  // namespace

StateLock TakeStateLock(const std::string& path, bool* busy, std::string* error) {
    *busy = false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        *error = Failure("make the lock", path);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *busy = errno == EWOULDBLOCK;
        *error = Failure("lock", path);
        close(fd);
        return -1;
    }
    return fd;
}

void ReleaseStateLock(StateLock lock) {
    if (lock >= 0)
        close(static_cast<int>(lock));
}

bool ReadStateFile(const std::string& path, std::string* text, bool* missing, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) {
        *error = Failure("read", path);
        return false;
    }
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = Failure("read", path);
            close(fd);
            return false;
        }
        text->append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

bool ReplaceStateFile(const std::string& path, const std::string& text, std::string* error) {
    const std::string fresh = path + ".new";
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        *error = Failure("write", fresh);
        return false;
    }
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    if (!written)
        *error = Failure("write", fresh);
    close(fd);
    if (!written) {
        unlink(fresh.c_str());
        return false;
    }
    if (rename(fresh.c_str(), path.c_str()) != 0) {
        *error = Failure("rename " + fresh + " over", path);
        unlink(fresh.c_str());
        return false;
    }
    if (!SaveFolderOf(path)) {
        *error = Failure("save the folder of", path);
        return false;
    }
    return true;
}

}  // namespace cli
