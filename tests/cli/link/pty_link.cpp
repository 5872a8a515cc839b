// SPDX-License-Identifier: MIT
#include "tests/cli/link/pty_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/devsim/line.h"

namespace clitest {
namespace {

using serial_line::Error;
using serial_line::Status;

// Nothing to move now is no failure; a pty whose master has gone reads EIO.
Status StatusOf(int error) {
    // The descriptor does not block, so this only means no bytes could move; the caller sees
    // success with a count of 0.
    if (error == EAGAIN || error == EWOULDBLOCK)
        return Status{};
    if (error == EIO)
        return Status{Error::kHungUp, error};
    return serial_line::StatusFromErrno(error);
}

}  // namespace

std::unique_ptr<PtyLink> PtyLink::Open(const std::string& path, std::string* error) {
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    // No PtyLink owns the descriptor yet, so a failure here has to close it by hand.
    if (!devsim::MakeRaw(fd, error)) {
        close(fd);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<PtyLink>(new PtyLink(fd));
}

PtyLink::~PtyLink() {
    close(fd_);
}

Status PtyLink::Read(uint8_t* buffer, size_t capacity, size_t* got) {
    *got = 0;
    const ssize_t count = read(fd_, buffer, capacity);
    if (count > 0)
        *got = static_cast<size_t>(count);
    // A read of 0 bytes is end of file, reported as a hang-up and not as an idle line.
    if (count == 0)
        return Status{Error::kHungUp, 0};
    return count > 0 ? Status{} : StatusOf(errno);
}

Status PtyLink::Write(const uint8_t* data, size_t count, size_t* sent) {
    *sent = 0;
    const ssize_t written = write(fd_, data, count);
    if (written >= 0)
        *sent = static_cast<size_t>(written);
    return written >= 0 ? Status{} : StatusOf(errno);
}

Status PtyLink::SetModemLine(cli::ModemLine, bool) {
    // Refused in every call, so a run over this link has to manage without modem lines.
    return Status{Error::kNoModemLines, 0};
}

Status PtyLink::ReadModemInputs(serial_line::ModemStatus*) {
    return Status{Error::kNoModemLines, 0};
}

}  // namespace clitest
