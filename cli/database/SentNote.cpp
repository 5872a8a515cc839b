// SPDX-License-Identifier: MIT
#include "cli/database/SentNote.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/database/LogLines.h"

namespace cli {
namespace {

bool WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

std::string SentNotePath(const std::string& logPath) {
    return logPath + ".sent";
}

uint64_t ReadSentNote(const std::string& logPath, const std::string& target) {
    std::ifstream file(SentNotePath(logPath));
    if (!file)
        return 0;
    const nlohmann::json note = nlohmann::json::parse(file, nullptr, false);
    if (note.is_discarded() || !note.is_object() || note.value("database", "") != target ||
        !note.contains("log_bytes_sent") || !note["log_bytes_sent"].is_number_unsigned())
        return 0;
    const uint64_t offset = note["log_bytes_sent"].get<uint64_t>();
    return BeginsLine(logPath, offset) ? offset : 0;
}

bool WriteSentNote(const std::string& logPath, const std::string& target, uint64_t offset,
                   std::string* error) {
    const std::string path = SentNotePath(logPath);
    const std::string fresh = path + ".new";
    const std::string text =
        nlohmann::json{{"database", target}, {"log_bytes_sent", offset}}.dump() + "\n";
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool saved = fd >= 0 && WriteWhole(fd, text) && fsync(fd) == 0;
    if (fd >= 0)
        saved = close(fd) == 0 && saved;
    // The rename is not saved with the folder: lost in a power cut, it leaves the note before,
    // and what that one does not cover is sent again.
    if (saved && std::rename(fresh.c_str(), path.c_str()) == 0)
        return true;
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace cli
