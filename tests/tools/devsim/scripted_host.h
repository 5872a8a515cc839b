// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_TOOLS_DEVSIM_SCRIPTED_HOST_H
#define KORVANE_TESTS_TOOLS_DEVSIM_SCRIPTED_HOST_H

// A host written out step by step in a test: it opens the simulator's line like the program
// does, sends bytes it is told to and reads device frames back. The host frames are spelled out
// byte for byte here, so the simulator's own frame code is checked rather than reused.

#include <chrono>
#include <string>
#include <vector>

#include "tests/wire/host_frames.h"
#include "tools/devsim/wire.h"

namespace devsim_test {

using devsim::Bytes;
using namespace std::chrono_literals;

// Long enough never to be reached by a working simulator; short enough to fail fast.
constexpr auto kFrameTimeout = 2000ms;
// How long a line must stay quiet before a test believes nothing more comes.
constexpr auto kQuiet = 200ms;

using hostframes::DataFrame;
using hostframes::HandshakeFrames;
using hostframes::kFinish;
using hostframes::kPrepare;
using hostframes::kRepeat;
using hostframes::kSetup1;
using hostframes::kSetup2;

// A made-up image of `size` bytes whose every block has a different sum.
Bytes TestImage(size_t size);

uint8_t PayloadSum(const Bytes& image, int block);

// Head 46 B9 68, L in byte 4, L + 2 bytes, the checksum over bytes 0 to L - 1 plus one, 0x16.
bool IsDeviceFrame(const Bytes& frame);

class ScriptedHost {
public:
    explicit ScriptedHost(const std::string& path);
    explicit ScriptedHost(int fd) : fd_(fd) {}  // takes over an open line, e.g. a pty master
    ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    void Send(const Bytes& bytes);
    void SendSync(int count = 1);

    // The next device frame, framed by its length byte whatever its checksum and end byte;
    // bytes in front of its 0x46 are kept for TakeSkipped. Empty when none came in time.
    Bytes ReadFrame(std::chrono::milliseconds timeout = kFrameTimeout);

    // Send, then read the answer.
    Bytes Exchange(const Bytes& frame);

    // Every byte not read yet, until the line has been quiet for `quiet`.
    Bytes ReadUntilQuiet(std::chrono::milliseconds quiet = kQuiet);

    Bytes TakeSkipped();

private:
    bool Fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    Bytes pending_;
    Bytes skipped_;
};

// A well-behaved host's whole download: one sync byte, the handshake, the forty blocks, and the
// closing frame in answer to the frame after the last echo. False, saying where, at the first
// answer that is missing or not a device frame.
bool RunHostDownload(ScriptedHost& host, const Bytes& image, std::string* failure);

}  // namespace devsim_test

#endif  // KORVANE_TESTS_TOOLS_DEVSIM_SCRIPTED_HOST_H
