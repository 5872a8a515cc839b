// SPDX-License-Identifier: MIT
#include "tests/support/private_tmpfs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

// What the holder says until it is ready or gone: "ready", or unshare's or mount's complaint.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        text.append(buffer, static_cast<size_t>(count));
        if (text.find("ready\n") != std::string::npos)
            break;
    }
    return text;
}

}  // namespace

PrivateTmpfs::PrivateTmpfs(const std::string& mountPoint, size_t bytes) : mountPoint_(mountPoint) {
    if (geteuid() != 0) {
        why_ = "a mount namespace of its own needs root";
        return;
    }
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        why_ = "no pipe";
        return;
    }
    // The holder, in the namespace private_mounts.sh makes with the tmpfs mounted, says so and
    // waits for its standard input to close: then the namespace, and the tmpfs with it, are
    // gone, however the test ended. Every step execs, so the holder is the process forked here.
    const std::string size = std::to_string(bytes);
    holder_ = fork();
    if (holder_ == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        closefrom(STDERR_FILENO + 1);  // nothing of the test's (a pty's other end) held open
        execl("/bin/sh", "sh", KORVANE_PRIVATE_MOUNTS, "--tmpfs", size.c_str(), mountPoint.c_str(),
              "--", "sh", "-c", "echo ready && exec cat >/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    holderInput_ = input[1];
    const std::string said = ReadAll(output[0]);
    close(output[0]);
    if (said.find("ready\n") == std::string::npos)
        why_ = said.empty() ? "private_mounts.sh could not be run" : said;
}

PrivateTmpfs::~PrivateTmpfs() {
    if (holderInput_ >= 0)
        close(holderInput_);
    if (holder_ > 0)
        waitpid(holder_, nullptr, 0);
}

std::vector<std::string> PrivateTmpfs::Wrapper() const {
    return {"nsenter", "--target", std::to_string(holder_), "--mount", "--"};
}

std::string PrivateTmpfs::Path(const std::string& name) const {
    return "/proc/" + std::to_string(holder_) + "/root" + mountPoint_ + "/" + name;
}

}  // namespace testsupport
