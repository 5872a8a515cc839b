// SPDX-License-Identifier: MIT
// What the serial line makes of a real device, for the kernel tier. Opens DEVICE as a line and
// prints one JSON object: what the line says of low latency and what the driver holds, the
// modem lines as the open left them, and the driver's low latency once the line is closed.
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/serial_line/line.h"

namespace {

const char* Json(bool value) {
    return value ? "true" : "false";
}

bool DriverLowLatency(int fd) {
    serial_struct info{};
    return ioctl(fd, TIOCGSERIAL, &info) == 0 && (info.flags & ASYNC_LOW_LATENCY) != 0;
}

int ModemLines(int fd) {
    int lines = 0;
    return ioctl(fd, TIOCMGET, &lines) == 0 ? lines : 0;
}

// A plain open of the device, apart from any line: how the driver was left.
bool LowLatencyAfterClose(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool on = DriverLowLatency(fd);
    close(fd);
    return on;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kernel_line_facts DEVICE\n");
        return 2;
    }
    serial_line::Status status;
    std::unique_ptr<serial_line::Line> line = serial_line::Line::Open(argv[1], &status);
    if (!line) {
        std::printf("{\"open\": \"%s\"}\n", serial_line::StatusText(status).c_str());
        return 1;
    }
    const int fd = line->Waitable().descriptor;
    const int lines = ModemLines(fd);
    std::printf("{\"low_latency\": %s, \"driver_low_latency\": %s, \"dtr\": %s, \"rts\": %s, ",
                Json(line->LowLatency()), Json(DriverLowLatency(fd)),
                Json((lines & TIOCM_DTR) != 0), Json((lines & TIOCM_RTS) != 0));
    line->Close();
    std::printf("\"low_latency_after_close\": %s}\n", Json(LowLatencyAfterClose(argv[1])));
    return 0;
}
