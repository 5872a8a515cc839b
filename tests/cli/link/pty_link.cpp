// SPDX-License-Identifier: MIT
#include "tests/cli/link/pty_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/devsim/line.h"

namespace clitest {
namespace {

cli::IoResult Failure(int error) {
    if (error == EAGAIN || error == EWOULDBLOCK)
        return {cli::IoStatus::kWouldBlock, 0, ""};
    if (error == EIO)
        return {cli::IoStatus::kHungUp, 0, std::strerror(error)};
    return {cli::IoStatus::kFailed, 0, std::strerror(error)};
}

}  // namespace

std::unique_ptr<PtyLink> PtyLink::Open(const std::string& path, std::string* error) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    if (!devsim::MakeRaw(fd, error)) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<PtyLink>(new PtyLink(fd));
}

PtyLink::~PtyLink() {
    close(fd_);
}

cli::IoResult PtyLink::Read(uint8_t* buffer, size_t capacity) {
    const ssize_t count = read(fd_, buffer, capacity);
    if (count > 0)
        return {cli::IoStatus::kDone, static_cast<size_t>(count), ""};
    if (count == 0)
        return {cli::IoStatus::kHungUp, 0, "end of file"};
    return Failure(errno);
}

cli::IoResult PtyLink::Write(const uint8_t* data, size_t count) {
    const ssize_t written = write(fd_, data, count);
    if (written >= 0)
        return {cli::IoStatus::kDone, static_cast<size_t>(written), ""};
    cli::IoResult result = Failure(errno);
    if (result.status == cli::IoStatus::kWouldBlock)
        result.status = cli::IoStatus::kDone;
    return result;
}

bool PtyLink::SetModemLine(cli::ModemLine, bool, std::string* error) {
    *error = "a pseudo-terminal has no modem lines";
    return false;
}

bool PtyLink::ReadModemInputs(cli::ModemInputs*, std::string* error) {
    *error = "a pseudo-terminal has no modem lines";
    return false;
}

}  // namespace clitest
