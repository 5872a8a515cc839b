// SPDX-License-Identifier: MIT
// The calls on a file by its path that differ between the systems (FileSystemPosix.cpp,
// FileSystemWindows.cpp): on Windows the W calls, which take a path of any length. Each failure
// leaves errno set, for the caller's words.
#ifndef KORVANE_CLI_IMAGE_FILESYSTEM_H
#define KORVANE_CLI_IMAGE_FILESYSTEM_H

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct FileFacts {
    bool regular = false;  // a file on a disk: no folder, device, pipe or socket
    std::uint64_t size = 0;
};

// What `path` names, without opening it (an open moves a port's modem lines); false when
// nothing can be found there.
bool LookUpFile(const std::string& path, FileFacts* facts);

// The whole content of the file at `path`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* content);

}  // namespace cli

#endif
