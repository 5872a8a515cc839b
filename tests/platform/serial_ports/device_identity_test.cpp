// SPDX-License-Identifier: MIT
// Which names lead to the same device: nodes of a real device by number, a pseudo-terminal by
// its own node, since every devpts instance numbers its terminals from 0.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "platform/serial_ports/serial_ports.h"

namespace {

class DeviceIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-identity-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        for (const char* name : {"/a", "/b", "/link"})
            unlink((dir + name).c_str());
        rmdir(dir.c_str());
    }
    // A character node of the given number; false where this user may not make one.
    bool MakeNode(const char* name, dev_t number) {
        return mknod((dir + name).c_str(), S_IFCHR | 0600, number) == 0;
    }

    std::string dir;
};

TEST_F(DeviceIdentityTest, TwoNodesOfOneDeviceNumberAreOnePort) {
    if (!MakeNode("/a", makedev(188, 0)) || !MakeNode("/b", makedev(188, 0)))
        GTEST_SKIP() << "this user may not make device nodes";
    EXPECT_TRUE(serial_ports::SameDevice(dir + "/a", dir + "/b"));
    ASSERT_TRUE(MakeNode("/link", makedev(188, 1)));
    EXPECT_FALSE(serial_ports::SameDevice(dir + "/a", dir + "/link"));
}

TEST_F(DeviceIdentityTest, APseudoTerminalIsItsOwnNodeNotItsNumber) {
    int master = -1, slave = -1;
    char name[64];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    struct stat info {};
    ASSERT_EQ(fstat(slave, &info), 0);
    ASSERT_EQ(symlink(name, (dir + "/link").c_str()), 0);
    EXPECT_TRUE(serial_ports::SameDevice(dir + "/link", name));
    // The same number as a node elsewhere: another devpts instance's terminal, not this one.
    if (MakeNode("/a", info.st_rdev)) {
        EXPECT_FALSE(serial_ports::SameDevice(dir + "/a", name));
    }
    close(slave);
    close(master);
}

}  // namespace
