// SPDX-License-Identifier: MIT
#include "cli/database/LogLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

// Reads a log as lines with their byte positions, so that a caller can resume at the end of the
// last line it took. ReadLogLines reads blocks at explicit offsets and cuts them at newlines;
// BeginsLine checks whether a stored offset still falls at a line's start. Both open the file
// afresh and close it through this class, which owns the descriptor and so cannot be copied.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0)
            close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool ReadLogLines(const std::string& path, uint64_t from, size_t most, bool takeUnended,
                  std::vector<LogLine>* lines, std::string* error) {
    lines->clear();
    const ReadOnlyFile file(path);
    if (file.fd() < 0) {
        *error = "cannot read the log " + path + ": " + std::strerror(errno);
        return false;
    }
    // Outlives the buffer, so a line longer than one block, or split between two, is pieced
    // together across reads.
    std::string pending;
    uint64_t pendingStart = from;
    uint64_t offset = from;
    char buffer[1 << 16];
    bool atEnd = false;
    while (lines->size() < most) {
        const ssize_t count = pread(file.fd(), buffer, sizeof buffer, static_cast<off_t>(offset));
        // A signal interrupted the read before any data came; the offset is unchanged, so the same
        // read is repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            *error = "cannot read the log " + path + ": " + std::strerror(errno);
            return false;
        }
        if (count == 0) {
            atEnd = true;
            break;
        }
        for (ssize_t i = 0; i < count && lines->size() < most; ++i) {
            // Moves on byte by byte, so at a newline it is the position just after it. "ab\ncd"
            // read from 0 gives "ab" with 0 and 3, then, if unended text is taken, "cd" with 3 and
            // 5.
            ++offset;
            if (buffer[i] != '\n') {
                pending += buffer[i];
                continue;
            }
            lines->push_back({std::move(pending), pendingStart, offset});
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // line.
            pending.clear();
            pendingStart = offset;
        }
    }
    // Stopping at `most` leaves atEnd false, so a line cut off by the limit is not mistaken for
    // the log's last one.
    if (takeUnended && atEnd && !pending.empty())
        lines->push_back({std::move(pending), pendingStart, offset});
    return true;
}

bool BeginsLine(const std::string& path, uint64_t offset) {
    const ReadOnlyFile file(path);
    if (file.fd() < 0)
        return false;
    const off_t size = lseek(file.fd(), 0, SEEK_END);
    // An offset past the end means the log is shorter than when the offset was noted. One equal to
    // the size is allowed: the next line would begin there.
    if (size < 0 || offset > static_cast<uint64_t>(size))
        return false;
    if (offset == 0)
        return true;
    char before = 0;
    // In a log holding "ab\n", offsets 0 and 3 begin a line, and 1 and 2 do not.
    return pread(file.fd(), &before, 1, static_cast<off_t>(offset - 1)) == 1 && before == '\n';
}

}  // namespace cli
