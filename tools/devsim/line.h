// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_LINE_H
#define KORVANE_TOOLS_DEVSIM_LINE_H

// The device's end of the serial line: the master of a pseudo-terminal, or a real serial device.
// Both are raw, 19200 baud, 8N1, non-blocking.
//
// A pty's slave is left closed after set-up, so that a host can open it exclusively. While no
// host has it open, reads on the master fail with EIO and poll reports a hang-up; the line is
// then "closed" until the next open. Bytes written meanwhile would wait for the next host, so
// the device writes nothing then and discards what is pending.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace devsim {

enum class ReadStatus { kData, kEmpty, kClosed, kError };

struct ReadResult {
    ReadStatus status = ReadStatus::kEmpty;
    size_t count = 0;
};

class Line {
public:
    static std::unique_ptr<Line> OpenPty(std::string* error);
    static std::unique_ptr<Line> OpenDevice(const std::string& path, std::string* error);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }  // what a host opens

    ReadResult Read(uint8_t* buffer, size_t capacity);

    // Writes every byte, waiting while the line is full, until `timeout_ms` has passed.
    // False when the line closed or the time ran out; `error` says which.
    bool WriteAll(const uint8_t* data, size_t count, int timeout_ms, std::string* error);

    void DiscardPending();

private:
    Line(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::string path_;
};

// Raw 19200 8N1 without flow control of any kind.
bool MakeRaw(int fd, std::string* error);

// A symbolic link to the pty's slave, removed again when destroyed (if it still points there).
class LineLink {
public:
    LineLink() = default;
    ~LineLink();
    LineLink(const LineLink&) = delete;
    LineLink& operator=(const LineLink&) = delete;

    // Replaces an existing link at `link`, but nothing else.
    bool Create(const std::string& link, const std::string& target, std::string* error);
    void Remove();

private:
    std::string link_;
    std::string target_;
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_LINE_H
