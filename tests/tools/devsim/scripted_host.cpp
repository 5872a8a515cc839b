// SPDX-License-Identifier: MIT
#include "tests/tools/devsim/scripted_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace devsim_test {

// Plays the host's side of the line and supplies the image and the checks that tests compare
// replies with. Fill alone reads the descriptor and appends to pending_; ReadFrame cuts one frame
// at a time from the front of that buffer and moves the bytes before a head to skipped_, while
// ReadUntilQuiet takes the buffer whole. Bytes therefore carry over from one call to the next.
// RunHostDownload drives these calls through a complete download, checking each answer before it
// sends the next frame.
Bytes TestImage(size_t size) {
    Bytes image(size);
    for (size_t i = 0; i < size; ++i) {
        image[i] = static_cast<uint8_t>(i * 7 + i / 128 + 3);
    }
    return image;
}

uint8_t PayloadSum(const Bytes& image, int block) {
    const Bytes frame = DataFrame(image, block);
    // Bytes 12 to 139 of the data frame are the block's 128 payload bytes; the cast keeps the sum
    // modulo 256.
    return static_cast<uint8_t>(std::accumulate(frame.begin() + 12, frame.begin() + 140, 0u));
}

bool IsDeviceFrame(const Bytes& frame) {
    if (frame.size() < 8 || frame[0] != 0x46 || frame[1] != 0xB9 || frame[2] != 0x68 ||
        frame.size() != static_cast<size_t>(frame[4]) + 2) {
        return false;
    }
    const size_t length = frame[4];
    // Starting from 1 supplies the extra one in the checksum. With L = 33 the frame has 35 bytes:
    // 0 to 32 are summed, 33 holds the checksum and 34 the end byte.
    const auto sum = std::accumulate(frame.begin(), frame.begin() + length, 1u);
    return frame[length] == static_cast<uint8_t>(sum) && frame.back() == 0x16;
}

ScriptedHost::ScriptedHost(const std::string& path) {
    // O_NOCTTY keeps the pty from becoming the controlling terminal, and O_NONBLOCK makes a full
    // line show up as EAGAIN in Send.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(fd_, TCSANOW, &settings);
    }
}

ScriptedHost::~ScriptedHost() {
    Close();
}

void ScriptedHost::Close() {
    if (fd_ >= 0) {
        close(fd_);
        // Makes a second Close, such as the destructor's, do nothing.
        fd_ = -1;
    }
}

void ScriptedHost::Send(const Bytes& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // A write may take only part of the bytes, so the next one resumes at done.
        const ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
    }
}

void ScriptedHost::SendSync(int count) {
    Send(Bytes(static_cast<size_t>(count), 0x7F));
}

Bytes ScriptedHost::ReadFrame(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto head = std::find(pending_.begin(), pending_.end(), 0x46);
        skipped_.insert(skipped_.end(), pending_.begin(), head);
        pending_.erase(pending_.begin(), head);
        // The length byte can be read only once five bytes are in. With 8 in byte 4 the frame
        // needs ten bytes, so seven pending ones lead to another Fill. Bytes past the end stay for
        // the next call.
        if (pending_.size() >= 5 && pending_.size() >= static_cast<size_t>(pending_[4]) + 2) {
            const auto end = pending_.begin() + pending_[4] + 2;
            Bytes frame(pending_.begin(), end);
            pending_.erase(pending_.begin(), end);
            return frame;
        }
        if (!Fill(deadline)) {
            return {};
        }
    }
}

Bytes ScriptedHost::Exchange(const Bytes& frame) {
    Send(frame);
    return ReadFrame();
}

Bytes ScriptedHost::ReadUntilQuiet(std::chrono::milliseconds quiet) {
    // Each round gets a new deadline, so the quiet time counts from the latest bytes, not from the
    // call.
    while (Fill(std::chrono::steady_clock::now() + quiet)) {
    }
    Bytes bytes;
    bytes.swap(pending_);
    return bytes;
}

Bytes ScriptedHost::TakeSkipped() {
    Bytes bytes;
    bytes.swap(skipped_);
    return bytes;
}

bool ScriptedHost::Fill(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // The cast drops fractions, so less than a millisecond left counts as time run out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd_, POLLIN, 0};
        if (fd_ < 0 || left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        uint8_t buffer[1024];
        const ssize_t count = read(fd_, buffer, sizeof buffer);
        if (count > 0) {
            pending_.insert(pending_.end(), buffer, buffer + count);
            return true;
        }
    }
}

bool RunHostDownload(ScriptedHost& host, const Bytes& image, std::string* failure) {
    std::vector<Bytes> frames = HandshakeFrames();
    for (int block = 0; block < 40; ++block) {
        frames.push_back(DataFrame(image, block));
    }
    host.SendSync();
    if (!IsDeviceFrame(host.ReadFrame())) {
        *failure = "no greeting";
        return false;
    }
    // The eight handshake frames come first, so block 0 is host frame 8 in the failure text.
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!IsDeviceFrame(host.Exchange(frames[i]))) {
            *failure = "no answer to host frame " + std::to_string(i);
            return false;
        }
    }
    // Nothing is sent before this read: the frame follows the last echo unasked.
    if (!IsDeviceFrame(host.ReadFrame())) {
        *failure = "no frame after the last echo";
        return false;
    }
    host.Send(kFinish);
    return true;
}

}  // namespace devsim_test
