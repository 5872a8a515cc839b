// SPDX-License-Identifier: MIT
// The file calls of the station's log that differ between the systems (LogFilePosix.cpp,
// LogFileWindows.cpp). Each failure leaves errno set, for the log's words.
#ifndef KORVANE_CLI_STATION_LOGFILE_H
#define KORVANE_CLI_STATION_LOGFILE_H

#include <string>

namespace cli {

// Opens `path` to append to, made when missing and kept from programs the tool starts; where
// it may not be read, for writing alone. -1 when it cannot be opened.
int OpenForAppending(const std::string& path);

// Whether the file is a regular file, which has a disk to wait for (a pipe or a terminal has
// none).
bool IsRegularFile(int fd);

// The file's last byte; false when it is empty or that cannot be read.
bool ReadLastByte(int fd, char* byte);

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
