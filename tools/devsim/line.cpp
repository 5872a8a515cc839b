// SPDX-License-Identifier: MIT
#include "tools/devsim/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace devsim {

namespace {

// Opens, configures and drives the serial end on plain file descriptors, and keeps a symbolic link
// to it. Both ways of opening hand the descriptor to a Line at once, then make it raw before
// anyone gets to use it. Reads never wait, while writes wait in poll up to a deadline. Failures
// are returned with a text built from errno, so that text must be made before another system call
// can change errno.
std::string ErrnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Sets the slave's line settings once; they stay with the pty while its master is open.
bool ConfigureSlave(const std::string& path, std::string* error) {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    const int slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        *error = ErrnoText("cannot open " + path);
        return false;
    }
    const bool ok = MakeRaw(slave, error);
    close(slave);
    return ok;
}

bool WaitWritable(int fd, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A negative timeout would make poll wait forever. Less than a millisecond rounds down to 0
    // and counts as expired.
    if (left.count() <= 0) {
        return false;
    }
    pollfd entry{fd, POLLOUT, 0};
    // A hang-up or error also wakes poll, so POLLOUT itself is checked.
    return poll(&entry, 1, static_cast<int>(left.count())) > 0 && (entry.revents & POLLOUT) != 0;
}

}  // namespace

bool MakeRaw(int fd, std::string* error) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        *error = ErrnoText("cannot read the line settings");
        return false;
    }
    cfmakeraw(&settings);
    // cfmakeraw leaves these alone; any of them would stall or reshape the bytes.
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // CSIZE is a mask over the size bits and has to be cleared before CS8 is set. Clearing CSTOPB
    // and PARENB gives one stop bit and no parity.
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | CSIZE | PARENB);
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
    settings.c_cflag |= CLOCAL | CREAD | CS8;
    // With VMIN 0 an empty non-blocking read returns 0, which would look like a hang-up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B19200);
    cfsetospeed(&settings, B19200);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        *error = ErrnoText("cannot set the line settings");
        return false;
    }
    return true;
}

std::unique_ptr<Line> Line::OpenPty(std::string* error) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0) {
        *error = ErrnoText("cannot open a pseudo-terminal");
        return nullptr;
    }
    // From here the Line owns the descriptor, so every early return below closes it.
    std::unique_ptr<Line> line(new Line(master, {}));
    char name[128];
    // The slave cannot be opened until it is unlocked, so this comes before ConfigureSlave.
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        *error = ErrnoText("cannot set up the pseudo-terminal");
        return nullptr;
    }
    line->path_ = name;
    if (!ConfigureSlave(line->path_, error) || !MakeRaw(master, error)) {
        return nullptr;
    }
    return line;
}

// Exclusive like a host's open: flock keeps out other cooperating programs, root included;
// TIOCEXCL keeps out any other opener that is not root.
std::unique_ptr<Line> Line::OpenDevice(const std::string& path, std::string* error) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = ErrnoText("cannot open " + path);
        return nullptr;
    }
    std::unique_ptr<Line> line(new Line(fd, path));
    // LOCK_NB makes a held lock fail at once instead of waiting for its owner.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = ErrnoText(path + " is in use");
        return nullptr;
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        *error = ErrnoText("cannot take " + path + " exclusively");
        return nullptr;
    }
    if (!MakeRaw(fd, error)) {
        return nullptr;
    }
    // Drops what was queued before the settings took effect.
    tcflush(fd, TCIOFLUSH);
    return line;
}

Line::~Line() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

ReadResult Line::Read(uint8_t* buffer, size_t capacity) {
    for (;;) {
        const ssize_t count = read(fd_, buffer, capacity);
        if (count > 0) {
            return {ReadStatus::kData, static_cast<size_t>(count)};
        }
        if (count == 0) {
            return {ReadStatus::kClosed, 0};  // a serial device whose line hung up
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return {ReadStatus::kEmpty, 0};
        }
        // EIO is how a pty master reports that no host has the slave open, so it counts as closed
        // and not as an error.
        return {errno == EIO ? ReadStatus::kClosed : ReadStatus::kError, 0};
    }
}

bool Line::WriteAll(const uint8_t* data, size_t count, int timeout_ms, std::string* error) {
    // One deadline covers the whole call, so a host that reads slowly cannot extend it with each
    // piece it takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t done = 0;
    while (done < count) {
        const ssize_t written = write(fd_, data + done, count - done);
        if (written > 0) {
            // A write may take only part of the data; the loop goes on from there.
            done += static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitWritable(fd_, deadline)) {
                *error =
                    "the host does not read: " + std::to_string(count - done) + " bytes dropped";
                return false;
            }
        } else {
            *error = ErrnoText("write failed");
            return false;
        }
    }
    return true;
}

void Line::DiscardPending() {
    // Empties both directions: bytes received but not read, and bytes written but not sent.
    tcflush(fd_, TCIOFLUSH);
}

LineLink::~LineLink() {
    Remove();
}

bool LineLink::Create(const std::string& link, const std::string& target, std::string* error) {
    struct stat info {};
    // lstat looks at the link itself, so a link whose target is gone is still found and replaced.
    if (lstat(link.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            *error = link + " exists and is not a symbolic link";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        *error = ErrnoText("cannot create the link " + link);
        return false;
    }
    // Remembered only after success, so Remove does not touch a link this object failed to create.
    link_ = link;
    target_ = target;
    return true;
}

void LineLink::Remove() {
    if (link_.empty()) {
        return;
    }
    // readlink cuts off silently, so the buffer is longer than the target. For /dev/pts/4 it holds
    // 12 bytes, and a link now leading to /dev/pts/42 reads as 11 characters and is left alone.
    std::vector<char> buffer(target_.size() + 2, '\0');
    const ssize_t length = readlink(link_.c_str(), buffer.data(), buffer.size());
    if (length >= 0 && std::string(buffer.data(), static_cast<size_t>(length)) == target_) {
        unlink(link_.c_str());
    }
    // Makes a second call, such as the destructor's, do nothing.
    link_.clear();
}

}  // namespace devsim
