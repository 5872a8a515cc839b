// SPDX-License-Identifier: MIT
// korvane-devsim as a user runs it: a pty behind a link, a report file, an exit status.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/tools/devsim/scripted_host.h"

// Runs the simulator as a child process and judges it from outside, by the link it puts up, the
// JSON report it writes and its exit status. A test that talks to it or signals it first waits for
// the link, and the report is read only once the child has been reaped. The fixture's process id
// carries the state between these steps: set by the spawn, cleared by the wait, and checked at
// teardown for a child still to be killed.
extern char** environ;

namespace devsim_test {
namespace {

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's, so the pattern has to be a writable string
        // and afterwards holds the directory's path.
        std::string pattern = ::testing::TempDir() + "devsim-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // WaitForExit puts -1 here once the child is reaped. The check matters because kill with
        // -1 would signal every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::string command = "rm -rf '" + dir_ + "'";
        [[maybe_unused]] int ignored = std::system(command.c_str());
    }

    void Spawn(std::vector<std::string> args) {
        args.insert(args.begin(), KORVANE_DEVSIM_PROGRAM);
        args.push_back("--quiet");
        // These pointers lead into the strings of args, so args must be complete before the loop
        // and outlive the spawn call.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    }

    // The exit status, or -1 when the program did not end in time.
    int WaitForExit(std::chrono::milliseconds timeout = 5000ms) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG returns 0 while the child still runs, which leads to the next 10 ms nap. A
            // child ended by a signal also gives -1, like a timeout, but only a timeout leaves
            // pid_ set for TearDown.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    bool WaitForPath(const std::string& path) {
        for (int i = 0; i < 500; ++i) {
            struct stat info {};
            if (stat(path.c_str(), &info) == 0) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
    pid_t pid_ = -1;
};

TEST_F(Program, ServesOneDownloadThenWritesTheReportAndExitsZero) {
    const Bytes image = TestImage(300);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program is started.
    std::ofstream(Path("demo.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    Spawn({"--link", Path("com1"), "--report", Path("report.json"), "--expect-image",
           Path("demo.bin")});
    ASSERT_TRUE(WaitForPath(Path("com1")));
    {
        ScriptedHost host(Path("com1"));
        ASSERT_TRUE(host.IsOpen());
        std::string failure;
        ASSERT_TRUE(RunHostDownload(host, image, &failure)) << failure;
        // Waiting inside the block keeps the host's end of the line open until the program has
        // ended.
        EXPECT_EQ(WaitForExit(), 0);
    }
    std::ifstream file(Path("report.json"));
    const nlohmann::json report = nlohmann::json::parse(file);
    EXPECT_EQ(report["completed_downloads"], 1);
    EXPECT_EQ(report["violation_count"], 0);
    struct stat info {};
    // lstat looks at the link itself; stat would also fail on a link left behind with its target
    // gone.
    EXPECT_NE(lstat(Path("com1").c_str(), &info), 0) << "the link is removed at exit";
}

TEST_F(Program, ADamagedHostFrameMakesTheExitStatusTwo) {
    Spawn({"--link", Path("com1"), "--timeout", "2"});
    ASSERT_TRUE(WaitForPath(Path("com1")));
    ScriptedHost host(Path("com1"));
    host.SendSync();
    ASSERT_TRUE(IsDeviceFrame(host.ReadFrame()));
    Bytes damaged = kSetup1;
    damaged[12] ^= 0xFF;
    host.Send(damaged);
    EXPECT_EQ(WaitForExit(), 2);
}

TEST_F(Program, StopsOnSigtermAndSaysNoDownloadCompleted) {
    Spawn({"--link", Path("com1"), "--serve", "--report", Path("report.json")});
    ASSERT_TRUE(WaitForPath(Path("com1")));
    kill(pid_, SIGTERM);
    EXPECT_EQ(WaitForExit(), 1);
    std::ifstream file(Path("report.json"));
    EXPECT_EQ(nlohmann::json::parse(file)["completed_downloads"], 0);
}

TEST_F(Program, ABadCommandLineExitsWithTheUsageStatus) {
    Spawn({"--refuse-block", "99"});
    EXPECT_EQ(WaitForExit(), 64);
    Spawn({"--help"});
    EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
}  // namespace devsim_test
