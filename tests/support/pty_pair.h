// SPDX-License-Identifier: MIT
// A pseudo-terminal pair for serial tests: the port under test opens the slave, the test plays
// the device on the master. KORVANE_COMn is pointed at the slave while the object lives.
#ifndef KORVANE_TESTS_SUPPORT_PTY_PAIR_H
#define KORVANE_TESTS_SUPPORT_PTY_PAIR_H

#include <termios.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/api/windef.h"

namespace serial_test {

// Sets an environment variable for the life of the object and puts the old value back after.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_bHadValue = false;
    std::string m_oldValue;
};

// A fresh directory under the system's temporary directory, removed with its files at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

class PtyPair {
public:
    // Opens a pair and names its slave as COM<portNumber>.
    explicit PtyPair(int portNumber);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsOpen() const { return m_masterFd >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_masterFd; }

    // The device sends bytes towards the port.
    bool Send(const std::vector<BYTE>& bytes);
    // Collects what the port sent: stops at `count` bytes or when nothing came for waitMs.
    std::vector<BYTE> Receive(size_t count, int waitMs = 5000);
    // The line settings of the slave, as the port left them.
    termios SlaveSettings() const;
    // The device goes away: the slave side hangs up.
    void CloseMaster();

private:
    int m_masterFd = -1;
    std::string m_slavePath;
    std::unique_ptr<ScopedEnv> m_env;
};

std::vector<BYTE> AllByteValues();

}  // namespace serial_test

#endif
