// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "cli/image/FileSystem.h"

namespace cli {

// Both calls report failure as false with errno set. stat follows symbolic links, so a link to a
// regular file counts as regular.
bool LookUpFile(const std::string& path, FileFacts* facts) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    facts->regular = S_ISREG(info.st_mode);
    facts->size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* content) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Stream buffer iterators take the raw characters, blanks and line ends included; assign
    // replaces whatever the vector held.
    content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        errno = EIO;
        return false;
    }
    return true;
}

}  // namespace cli
