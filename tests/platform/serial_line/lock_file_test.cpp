// SPDX-License-Identifier: MIT
// LCK.. lock files, in a directory of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/serial_line/lock_file.h"
#include "tests/support/pty_pair.h"

namespace {

using serial_test::TempDir;

// A file that cannot be opened reads as an empty string, so a missing lock and an empty one look
// alike here; Exists tells them apart.
std::string Content(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The process id is right-aligned in ten columns and ends with a newline: 1234 becomes six spaces,
// "1234" and the newline.
std::string PidLine(pid_t pid) {
    char line[16];
    std::snprintf(line, sizeof line, "%10d\n", static_cast<int>(pid));
    return line;
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A process id that surely belongs to nobody: a child that has ended and been reaped.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // An ended child keeps its process id until it is reaped, so without this wait the id would
    // still count as taken.
    waitpid(child, nullptr, 0);
    return child;
}

TEST(DeviceLockFileTest, TakesAndReleasesItsOwnLock) {
    TempDir dir;
    const std::string path = dir.File("LCK..ttyUSB0");
    {
        // The inner block ends the lock's life before the file is looked for again.
        serial_line::DeviceLockFile lock;
        ASSERT_TRUE(lock.Acquire(dir.Path(), "ttyUSB0"));
        EXPECT_TRUE(lock.IsHeld());
        EXPECT_EQ(Content(path), PidLine(getpid()));
    }
    EXPECT_FALSE(Exists(path)) << "released with the object";
}

TEST(DeviceLockFileTest, ExistingLocks) {
    const struct {
        const char* what;
        std::string content;
        bool acquired;
    } cases[] = {
        {"held by a live process", PidLine(getppid()), false},
        {"held by ourselves elsewhere", PidLine(getpid()), false},
        {"stale", PidLine(DeadPid()), true},
        {"unreadable content", "garbage\n", true},
        {"empty", "", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("LCK..ttyS0");
        // The temporary stream closes at the end of this statement, so the content is on file
        // before Acquire reads it.
        std::ofstream(path) << c.content;
        serial_line::DeviceLockFile lock;
        EXPECT_EQ(lock.Acquire(dir.Path(), "ttyS0"), c.acquired) << c.what;
        // A lock taken over now carries our process id; a refused one keeps its content byte for
        // byte.
        EXPECT_EQ(Content(path), c.acquired ? PidLine(getpid()) : c.content) << c.what;
        // Called after a refused Acquire too, where it must not delete the other holder's file.
        lock.Release();
        EXPECT_EQ(Exists(path), !c.acquired) << "a lock that is not ours stays: " << c.what;
    }
}

TEST(DeviceLockFileTest, DirectoryWeCannotUseLeavesUsWithoutALock) {
    TempDir dir;
    serial_line::DeviceLockFile lock;
    // True here means only that no other holder was found; IsHeld tells whether a lock file was
    // really made.
    EXPECT_TRUE(lock.Acquire(dir.File("missing"), "ttyS0"));
    EXPECT_FALSE(lock.IsHeld());
}

TEST(DeviceLockFileTest, LockNamesOfDevices) {
    TempDir dir;
    std::ofstream(dir.File("plain")) << "x";
    ASSERT_EQ(symlink("/dev/null", dir.File("link").c_str()), 0);
    serial_test::PtyPair pty(1);
    EXPECT_EQ(serial_line::LockNameForDevice("/dev/null"), "null");
    // The name comes from the link's target, so both paths to one device share a lock.
    EXPECT_EQ(serial_line::LockNameForDevice(dir.File("link")), "null") << "links are followed";
    EXPECT_EQ(serial_line::LockNameForDevice(dir.File("plain")), "") << "not a device";
    EXPECT_EQ(serial_line::LockNameForDevice(pty.SlavePath()), "") << "ptys take no lock files";
    EXPECT_EQ(serial_line::LockNameForDevice(dir.File("absent")), "");
}

}  // namespace
