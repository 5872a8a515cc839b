// SPDX-License-Identifier: MIT
// Files of the disk through CreateFileA and ReadFile, as Windows offers them to a reader: the
// type, size and position of a file, reads to its end, what fails and with which error.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/api/windows.h"
#include "tests/support/pty_pair.h"
#include "tests/support/trace_capture.h"

namespace {

using serial_test::TempDir;

// Opens paths through CreateFileA and checks the handle, or the last error, against what a reader
// on Windows would get. Small helpers write a file and turn size, seek and read calls into plain
// values, so a test reads as a series of steps on one handle whose position carries over from line
// to line. The last error is looked at right after the call that sets it, since a later call may
// replace it.
HANDLE OpenForReading(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // bytes are on disk before the caller opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

LONGLONG Size(HANDLE file) {
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(file, &size));
    return size.QuadPart;
}

LONGLONG Seek(HANDLE file, LONGLONG distance, DWORD from) {
    LARGE_INTEGER move{};
    move.QuadPart = distance;
    LARGE_INTEGER position{};
    // No real position is negative, so -1 stands for a failed seek, and also for a successful one
    // that never stored the new position.
    position.QuadPart = -1;
    return SetFilePointerEx(file, move, &position, from) ? position.QuadPart : -1;
}

std::string Read(HANDLE file, DWORD count) {
    std::vector<char> buffer(count);
    // Not zero at the start, so an empty result at the end of the file shows that ReadFile itself
    // stored 0.
    DWORD got = 12345;
    EXPECT_TRUE(ReadFile(file, buffer.data(), count, &got, nullptr)) << GetLastError();
    return std::string(buffer.data(), got);
}

TEST(DiskFileTest, ReadsARegularFileFromItsPositionToItsEnd) {
    TempDir dir;
    HANDLE file = OpenForReading(WriteFile(dir, "image.bin", "0123456789"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(GetFileType(file), FILE_TYPE_DISK);
    EXPECT_EQ(Size(file), 10);
    EXPECT_EQ(Read(file, 4), "0123");
    // The read before left the position at 4, so 2 further on is 6, and four of the ten bytes
    // remain.
    EXPECT_EQ(Seek(file, 2, FILE_CURRENT), 6);
    EXPECT_EQ(Read(file, 100), "6789") << "fewer than asked at the end";
    EXPECT_EQ(Read(file, 100), "") << "nothing past the end, and no failure";
    // Three back from the end of ten bytes is 7; a distance from FILE_END is added, so it is
    // negative to land inside the file.
    EXPECT_EQ(Seek(file, -3, FILE_END), 7);
    EXPECT_EQ(Read(file, 1), "7");
    EXPECT_EQ(Seek(file, 1, FILE_BEGIN), 1);
    EXPECT_EQ(Seek(file, -2, FILE_BEGIN), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(Read(file, 1), "1") << "a failed seek leaves the position where it was";
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(GetFileType(file), FILE_TYPE_UNKNOWN);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// What cannot be opened fails as on Windows, each with its error; a FIFO or socket opens without
// waiting for a writer, and its type tells it from a file.
TEST(DiskFileTest, WhatIsNoFileOfTheDisk) {
    TempDir dir;
    const std::string fifo = dir.File("fifo.bin");
    // Nobody opens the other end, so an open that waited for a writer would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.File("socket.bin");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy leaves its last byte alone, so the path stays
    // terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing the descriptor does not remove the name that bind made, so the path still leads to a
    // socket.
    close(fd);
    const std::string plain = WriteFile(dir, "plain.bin", "x");
    const struct {
        const char* what;
        std::string path;
        DWORD error;     // 0: it opens
        DWORD fileType;  // of what opened
    } cases[] = {
        {"missing", dir.File("missing.bin"), ERROR_FILE_NOT_FOUND, 0},
        {"under a file", plain + "/inside.bin", ERROR_PATH_NOT_FOUND, 0},
        {"a directory", dir.Path(), ERROR_ACCESS_DENIED, 0},
        {"a socket", socketPath, ERROR_OPEN_FAILED, 0},
        {"a FIFO", fifo, 0, FILE_TYPE_PIPE},
        {"a device", "/dev/null", 0, FILE_TYPE_CHAR},
    };
    for (const auto& c : cases) {
        HANDLE file = OpenForReading(c.path);
        if (c.error != 0) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.what;
            EXPECT_EQ(GetLastError(), c.error) << c.what;
            continue;
        }
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.what << ": " << GetLastError();
        EXPECT_EQ(GetFileType(file), c.fileType) << c.what;
        CloseHandle(file);
    }
}

// A file opens for reading only, and only one that exists: anything more is said and refused.
TEST(DiskFileTest, AnOpenBeyondReadingIsSaidAndRefused) {
    TempDir dir;
    const std::string path = WriteFile(dir, "image.bin", "x");
    // Each case changes one argument of an open that would otherwise be accepted. The line carries
    // the value in hex or decimal: GENERIC_READ | GENERIC_WRITE is 0x80000000 | 0x40000000, hence
    // 0xc0000000.
    const struct {
        DWORD access;
        DWORD creation;
        DWORD flags;
        const char* line;
    } cases[] = {
        {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
         "access 0xc0000000 is not supported, a file opens for reading only"},
        {GENERIC_READ, 2, FILE_ATTRIBUTE_NORMAL,
         "creation 2 is not supported, a file opens only when it exists"},
        {GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
         "flags 0x40000000 are not supported for a file"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, in place before the call; the comparison with a one-line
        // vector also fails on a second message.
        testsupport::TraceCapture trace;
        HANDLE file = CreateFileA(path.c_str(), c.access, FILE_SHARE_READ, nullptr, c.creation,
                                  c.flags, nullptr);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.line;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.line;
        EXPECT_EQ(trace.Lines(),
                  std::vector<std::string>{"fixme:win32:CreateFileA \"" + path + "\": " + c.line});
    }
}

TEST(DiskFileTest, OtherObjectsHaveNoFileType) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // FILE_TYPE_UNKNOWN alone does not tell a failure from a valid handle of another kind; the
    // last error does. It is set to something else first, so NO_ERROR shows that GetFileType
    // cleared it, where a closed handle gives ERROR_INVALID_HANDLE.
    SetLastError(ERROR_GEN_FAILURE);
    EXPECT_EQ(GetFileType(event), FILE_TYPE_UNKNOWN);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    LARGE_INTEGER size{};
    EXPECT_FALSE(GetFileSizeEx(event, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);
}

}  // namespace
