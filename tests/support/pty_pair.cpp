// SPDX-License-Identifier: MIT
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace serial_test {

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : m_name(std::move(name)) {
    const char* old = std::getenv(m_name.c_str());
    m_bHadValue = old != nullptr;
    if (old != nullptr)
        m_oldValue = old;
    setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_bHadValue) {
        setenv(m_name.c_str(), m_oldValue.c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-serial-XXXXXX");
    if (mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

PtyPair::PtyPair(int portNumber) {
    m_masterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_masterFd < 0)
        return;
    const char* slave = ptsname(m_masterFd);
    if (grantpt(m_masterFd) != 0 || unlockpt(m_masterFd) != 0 || slave == nullptr) {
        CloseMaster();
        return;
    }
    m_slavePath = slave;
    fcntl(m_masterFd, F_SETFL, fcntl(m_masterFd, F_GETFL) | O_NONBLOCK);
    m_env = std::make_unique<ScopedEnv>("KORVANE_COM" + std::to_string(portNumber), m_slavePath);
}

PtyPair::~PtyPair() {
    CloseMaster();
}

bool PtyPair::Send(const std::vector<BYTE>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(m_masterFd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd fd = {m_masterFd, POLLOUT, 0};
            if (poll(&fd, 1, 5000) <= 0)
                return false;
        }
    }
    return true;
}

std::vector<BYTE> PtyPair::Receive(size_t count, int waitMs) {
    std::vector<BYTE> received;
    while (received.size() < count) {
        pollfd fd = {m_masterFd, POLLIN, 0};
        if (poll(&fd, 1, waitMs) <= 0 || !(fd.revents & POLLIN))
            break;
        BYTE buffer[4096];
        const ssize_t n = read(m_masterFd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        received.insert(received.end(), buffer, buffer + n);
    }
    return received;
}

termios PtyPair::SlaveSettings() const {
    termios settings{};
    tcgetattr(m_masterFd, &settings);  // on a pty master this reads the slave's settings
    return settings;
}

void PtyPair::CloseMaster() {
    if (m_masterFd >= 0)
        close(m_masterFd);
    m_masterFd = -1;
}

std::vector<BYTE> AllByteValues() {
    std::vector<BYTE> bytes(256);
    for (int value = 0; value < 256; ++value)
        bytes[value] = static_cast<BYTE>(value);
    return bytes;
}

}  // namespace serial_test
