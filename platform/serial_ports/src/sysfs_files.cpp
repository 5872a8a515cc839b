// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/sysfs_files.h"

#include <filesystem>
#include <fstream>

namespace serial_ports {

namespace fs = std::filesystem;

// Failures become empty, shortened or false results through stream state and error codes, so a
// caller cannot tell a missing file from an empty one.
std::string ReadAttribute(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line))
        return "";
    // For "0403 " the last non-blank is at 3, so four characters stay.
    const size_t end = line.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? "" : line.substr(0, end + 1);
}

std::string LinkTargetName(const std::string& path) {
    std::error_code error;
    // Reads the link's own text without resolving it, so the target need not exist.
    const fs::path target = fs::read_symlink(path, error);
    return error ? "" : target.filename().string();
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // An error midway ends the walk but keeps the names already gathered.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

bool IsDirectory(const std::string& path) {
    std::error_code error;
    // Follows links, so a link to a directory counts.
    return fs::is_directory(path, error);
}

}  // namespace serial_ports
