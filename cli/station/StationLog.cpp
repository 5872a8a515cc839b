// SPDX-License-Identifier: MIT
#include "cli/station/StationLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/image/FileSystem.h"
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

std::unique_ptr<StationLog> StationLog::Open(const std::string& path,
                                             const std::optional<FileIdentity>& image,
                                             std::string* error) {
    const std::string kind = WhyNotARegularFile(path);
    if (!kind.empty()) {
        *error = "the log " + path + " is " + kind + "; only a regular file keeps the records";
        return nullptr;
    }
    FileFacts before;
    const bool existed = LookUpFile(path, &before);
    const int fd = OpenForAppending(path);
    if (fd < 0) {
        *error = Failure("open", path);
        return nullptr;
    }
    FileIdentity identity;
    std::string refusal;
    if (!IsRegularFile(fd) || !IdentityOfFile(fd, &identity))
        refusal =
            "the log " + path + " is not a regular file; only a regular file keeps the records";
    else if (image && identity == *image)
        refusal = "the log " + path +
                  " is the image file itself; its records would be "
                  "appended to the firmware";
    else if (EndsMidLine(fd) && !WriteAll(fd, "\n", 1))
        refusal = Failure("write", path);
    if (!refusal.empty()) {
        *error = refusal;
        CloseFile(fd);
        return nullptr;
    }
    if (!existed)
        SaveFolderEntry(path);
    return std::unique_ptr<StationLog>(new StationLog(fd, path, identity));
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
    if (!SaveToDisk(fd_)) {
        *error = Failure("save", path_);
        return false;
    }
    if (!StillNamed()) {
        *error = "the log " + path_ +
                 " no longer names the file the station writes: it was removed, moved or replaced";
        return false;
    }
    return true;
}

// In pieces, keeping the end of each, so that a text across two pieces is found too.
bool StationLog::Holds(const std::string& text) const {
    std::string window;
    char chunk[1 << 16];
    uint64_t offset = 0;
    for (long got; (got = ReadAt(fd_, offset, chunk, sizeof chunk)) > 0;) {
        offset += static_cast<uint64_t>(got);
        window.append(chunk, static_cast<size_t>(got));
        if (window.find(text) != std::string::npos)
            return true;
        window.erase(0, window.size() - std::min(window.size(), text.size()));
    }
    return false;
}

// A record that went into a file nobody can find any more is no record.
bool StationLog::StillNamed() const {
    FileIdentity named;
    return IdentityOfPath(path_, &named) && named == identity_;
}

}  // namespace cli
