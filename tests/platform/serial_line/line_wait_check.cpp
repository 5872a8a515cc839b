// SPDX-License-Identifier: MIT
// The COM line's reads and waits on the real Win32 (run under Wine by tests/wine/cli_flash.py):
// - the read of bytes the driver said it held, on a pipe whose read never completes: it ends by
//   its bound, empty, and takes none of the bytes that come after;
// - a port looped back (the case's pty, named by the first argument) with a second handle on it
//   reading beside the line, which Wine lets in: bursts go out and come back, the two share
//   them, and every call of the line ends by its bound, none waiting for the bytes the other
//   took.
// No test framework: the Windows build has none; each failed check prints a line and the exit
// status counts them.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/serial_line/line.h"
#include "platform/serial_line/src/held_read_windows.h"

namespace {

int g_failures = 0;

void Check(bool condition, const std::string& what) {
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!condition)
        ++g_failures;
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The second opener: its own handle on the port, reading whatever comes for as long as the
// line is used, as another program would, a byte at a time.
class Thief {
public:
    explicit Thief(const std::string& port) {
        const std::wstring path = L"\\\\.\\" + std::wstring(port.begin(), port.end());
        handle_ = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
        COMMTIMEOUTS none{};  // a read waits for its byte
        if (handle_ != INVALID_HANDLE_VALUE && stop_ && io_.hEvent &&
            SetCommTimeouts(handle_, &none))
            thread_ = std::thread([this] { Run(); });
    }
    ~Thief() {
        SetEvent(stop_);
        if (thread_.joinable())
            thread_.join();
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        CloseHandle(stop_);
        CloseHandle(io_.hEvent);
    }
    bool Reading() const { return thread_.joinable(); }
    long Taken() const { return taken_.load(); }

private:
    void Run() {
        char byte = 0;
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(handle_, &byte, 1, &got, &io_) && GetLastError() != ERROR_IO_PENDING)
                return;
            HANDLE events[2] = {io_.hEvent, stop_};
            const bool stopped =
                WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0;
            if (stopped)
                CancelIoEx(handle_, &io_);
            if (GetOverlappedResult(handle_, &io_, &got, TRUE))
                taken_ += static_cast<long>(got);
            if (stopped)
                return;
        }
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED io_{0, 0, {{0, 0}}, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<long> taken_{0};
    std::thread thread_;
};

constexpr int kBursts = 100;
constexpr std::size_t kBurstBytes = 32;
constexpr int kQuietMs = 20;
// A call of the line that lasts this much past its bound waited for bytes that were not coming.
constexpr double kLongestCallMs = 1000;

struct Calls {
    long bytes = 0;        // what the line read
    double longestMs = 0;  // the longest any call lasted past its bound
    std::string failed;    // the call that failed and what it said; empty while none has
};

void Timed(Calls* calls, Clock::time_point start, int boundMs) {
    calls->longestMs = std::max(calls->longestMs, MsSince(start) - boundMs);
}

// One burst out and back, the line reading until the port is quiet. Wine hands the two readers
// the bytes in turns of its own, and may hold one in the second handle's read for a while: the
// bytes need not add up by then, the calls must end.
void Burst(serial_line::Line& line, Calls* calls) {
    const char bytes[kBurstBytes] = {};
    std::size_t sent = 0;
    // A bound generous enough for a loaded machine: the calls' ending is measured below.
    const serial_line::Status wrote =
        line.Write(bytes, sizeof bytes, serial_line::Deadline::AfterMs(5000), &sent);
    if (!wrote.ok()) {
        calls->failed = "the write: " + serial_line::StatusText(wrote);
        return;
    }
    for (std::size_t turn = 0; turn < 4 * kBurstBytes; ++turn) {
        Clock::time_point start = Clock::now();
        const serial_line::Status waited = line.WaitForInput(kQuietMs);
        Timed(calls, start, kQuietMs);
        if (waited.error == serial_line::Error::kTimedOut)
            return;
        char buffer[256];
        std::size_t got = 0;
        start = Clock::now();
        const serial_line::Status read = line.ReadQueued(buffer, sizeof buffer, &got);
        Timed(calls, start, 0);
        calls->bytes += static_cast<long>(got);
        if (!waited.ok() || !read.ok()) {
            calls->failed = !waited.ok() ? "the wait: " + serial_line::StatusText(waited)
                                         : "the read: " + serial_line::StatusText(read);
            return;
        }
    }
}

void SharedPort(const std::string& port) {
    serial_line::Status status;
    std::unique_ptr<serial_line::Line> line = serial_line::Line::Open(port, &status);
    Check(line != nullptr, port + " opens: " + serial_line::StatusText(status));
    if (!line)
        return;
    Thief thief(port);
    Check(thief.Reading(), "a second handle on " + port + " is let in and reads");
    Calls calls;
    for (int burst = 0; burst < kBursts && calls.failed.empty(); ++burst)
        Burst(*line, &calls);
    Check(calls.failed.empty(),
          "the line's calls succeed while a second handle reads beside it: " +
              (calls.failed.empty() ? std::string("they did") : calls.failed));
    Check(calls.longestMs < kLongestCallMs,
          "every call of the line ends by its bound: the longest went " +
              std::to_string(calls.longestMs) + " ms past it");
    const long taken = thief.Taken();
    Check(calls.bytes > 0 && taken > 0 && calls.bytes + taken <= kBursts * long(kBurstBytes),
          "the two readers share the bytes: the line read " + std::to_string(calls.bytes) +
              ", the second handle " + std::to_string(taken));
    const Clock::time_point closing = Clock::now();
    line->Close();
    Check(MsSince(closing) < kLongestCallMs, "the close returns at once");
}

// A pipe of our own, read overlapped at one end and written at the other.
struct Pipe {
    HANDLE reader = INVALID_HANDLE_VALUE;
    HANDLE writer = INVALID_HANDLE_VALUE;
    OVERLAPPED io{0, 0, {{0, 0}}, CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    Pipe() {
        const std::wstring name =
            L"\\\\.\\pipe\\korvane-line-wait-check-" + std::to_wstring(GetCurrentProcessId());
        reader = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                  PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 4096, 0, nullptr);
        writer = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~Pipe() {
        CloseHandle(reader);
        CloseWriter();
        CloseHandle(io.hEvent);
    }
    void Write(const char* text) {
        DWORD written = 0;
        WriteFile(writer, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    }
    void CloseWriter() {
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        writer = INVALID_HANDLE_VALUE;
    }
    // One read of held bytes: what it got, how long it took and how it ended.
    std::string Read(DWORD count, double* ms, serial_line::Status* status) {
        char buffer[16] = {};
        DWORD got = 0;
        const Clock::time_point start = Clock::now();
        *status = serial_line::ReadHeldBytes(reader, &io, buffer, count, &got);
        *ms = MsSince(start);
        return std::string(buffer, got);
    }
};

// The driver said four bytes were there, and none are: the read would never complete.
void ReadThatNeverCompletes() {
    Pipe pipe;
    Check(pipe.reader != INVALID_HANDLE_VALUE && pipe.writer != INVALID_HANDLE_VALUE,
          "a pipe of our own");
    double ms = 0;
    serial_line::Status status;
    std::string got = pipe.Read(4, &ms, &status);
    Check(status.ok() && got.empty() && ms < kLongestCallMs,
          "a read of four held bytes on an empty pipe ends by its bound, with none: " +
              std::to_string(ms) + " ms, " + serial_line::StatusText(status));
    pipe.Write("abcd");
    got = pipe.Read(4, &ms, &status);
    Check(status.ok() && got == "abcd",
          "the bytes written next all come to the next read, "
          "none to the read cut off: \"" +
              got + "\"");
    pipe.CloseWriter();
    got = pipe.Read(4, &ms, &status);
    Check(status.error == serial_line::Error::kHungUp,
          "the writer gone, the read says the line hung up: " + serial_line::StatusText(status));
}

}  // namespace

int main(int argc, char** argv) {
    ReadThatNeverCompletes();
    if (argc > 1)
        SharedPort(argv[1]);
    return g_failures == 0 ? 0 : 1;
}
