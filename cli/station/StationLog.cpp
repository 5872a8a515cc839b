// SPDX-License-Identifier: MIT
#include "cli/station/StationLog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli/station/LogFile.h"

namespace cli {
namespace {

std::string Failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " the log " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const char* data, size_t count) {
    while (count > 0) {
        const long written = WriteSome(fd, data, count);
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
    char last = '\n';
    return ReadLastByte(fd, &last) && last != '\n';
}

}  // namespace

std::unique_ptr<StationLog> StationLog::Open(const std::string& path, std::string* error) {
    struct stat before {};
    const bool existed = stat(path.c_str(), &before) == 0;
    const int fd = OpenForAppending(path);
    if (fd < 0) {
        *error = Failure("open", path);
        return nullptr;
    }
    const bool regular = IsRegularFile(fd);
    if (regular && EndsMidLine(fd) && !WriteAll(fd, "\n", 1)) {
        *error = Failure("write", path);
        CloseFile(fd);
        return nullptr;
    }
    if (regular && !existed)
        SaveFolderEntry(path);
    return std::unique_ptr<StationLog>(new StationLog(fd, path, regular));
}

StationLog::~StationLog() {
    CloseFile(fd_);
}

bool StationLog::Append(const std::string& line, std::string* error) {
    const std::string text = line + "\n";
    if (!WriteAll(fd_, text.data(), text.size())) {
        *error = Failure("write", path_);
        return false;
    }
    if (syncable_ && !SaveToDisk(fd_)) {
        *error = Failure("save", path_);
        return false;
    }
    return true;
}

}  // namespace cli
