// SPDX-License-Identifier: MIT
// A small tmpfs of a test's own, mounted in a private mount namespace: a disk that fills up for
// real, which no other process of the machine sees. private_mounts.sh makes the namespace
// private before anything is mounted in it (a bare unshare(CLONE_NEWNS) would share the mount
// with the host), and a process holds it for as long as the object lives; programs run inside
// through Wrapper(), and the test reaches the files through Path().
#ifndef KORVANE_TESTS_SUPPORT_PRIVATE_TMPFS_H
#define KORVANE_TESTS_SUPPORT_PRIVATE_TMPFS_H

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

class PrivateTmpfs {
public:
    // Mounts a tmpfs of `bytes` (whole pages) on the folder `mountPoint`, which must exist.
    PrivateTmpfs(const std::string& mountPoint, size_t bytes);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    // Empty once it is mounted; else why it could not be (no rights to make a namespace).
    const std::string& Why() const { return why_; }

    // The command line that runs a program in the namespace: nsenter ... --.
    std::vector<std::string> Wrapper() const;
    // `name` on the tmpfs as this process reaches it, through the holder's view of the tree.
    std::string Path(const std::string& name) const;

private:
    std::string mountPoint_;
    pid_t holder_ = -1;  // in the namespace, until its standard input closes
    int holderInput_ = -1;
    std::string why_;
};

}  // namespace testsupport

#endif
