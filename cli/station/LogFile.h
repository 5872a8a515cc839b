// SPDX-License-Identifier: MIT
// The file calls of the station's log that differ between the systems (LogFilePosix.cpp,
// LogFileWindows.cpp). Each failure leaves errno set, for the log's words.
#ifndef KORVANE_CLI_STATION_LOGFILE_H
#define KORVANE_CLI_STATION_LOGFILE_H

#include <cstdint>
#include <string>

namespace cli {

// What names a file whatever the path to it: the device and the inode on Linux, the volume's
// serial number and the file index on Windows.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;

    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// What `path` is when it is something other than a file on a disk ("a FIFO", "a character
// device", "a directory", "a file of the kernel's proc filesystem"), told without opening it,
// since opening a terminal moves its modem lines and may reset a board. Empty for a regular
// file, and for a path where nothing is yet (the open then tells why it cannot be made).
std::string WhyNotARegularFile(const std::string& path);

// The identity of an open file, or of the file a path names now; false when it cannot be told
// (nothing there, or a pipe on Windows).
bool IdentityOfFile(int fd, FileIdentity* identity);
bool IdentityOfPath(const std::string& path, FileIdentity* identity);

// Opens `path` to append to, made when missing and kept from programs the tool starts; where
// it may not be read, for writing alone. -1 when it cannot be opened.
int OpenForAppending(const std::string& path);

// Whether the open file is a regular file: what WhyNotARegularFile said of its path may have
// changed before the open.
bool IsRegularFile(int fd);

// The file's last byte; false when it is empty or that cannot be read.
bool ReadLastByte(int fd, char* byte);

// Up to `count` bytes from `offset`: how many were read, 0 at the end, -1 when it failed.
long ReadAt(int fd, uint64_t offset, char* data, size_t count);

// One write: how many of the bytes the file took, or -1 when it failed.
long WriteSome(int fd, const char* data, size_t count);

// Returns once what was written is on the disk; false when the system cannot say so.
bool SaveToDisk(int fd);

// The entry a new file has in its folder, on the disk as well (Linux; on Windows the file's
// own save carries it).
void SaveFolderEntry(const std::string& path);

void CloseFile(int fd);

}  // namespace cli

#endif
