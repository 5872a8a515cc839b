// SPDX-License-Identifier: MIT
// The serial line's wait over many lines on the real Win32 (run under Wine by
// tests/wine/cli_flash.py): a port among more than WaitForMultipleObjects takes at once is seen,
// in the second tier of waits, as promptly as one of a few; every ready port is told, not only the
// first; a wait with nothing ready lasts its timeout; the stop event is seen among many ports. No
// test framework: the Windows build has none; each failed check prints a line and the exit status
// counts them.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/serial_line/line_wait.h"

namespace {

int g_failures = 0;

void Check(bool condition, const char* what) {
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    if (!condition)
        ++g_failures;
}

struct Port {
    HANDLE input = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE output = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

serial_line::WaitPoint TargetOf(const Port& port) {
    serial_line::WaitPoint target;
    target.input = port.input;
    target.output = port.output;
    return target;
}

// One turn over `ports`, every one of them waiting for room to write; how long it took.
// The stop event is watched last, at index ports.size().
double Turn(serial_line::LineWait& wait, const std::vector<Port>& ports, HANDLE stop,
            int timeoutMs) {
    wait.Clear();
    for (const Port& port : ports)
        wait.Watch(&port, TargetOf(port), true);
    serial_line::WaitPoint signals;
    signals.input = stop;
    wait.Watch(stop, signals, false);
    const auto start = std::chrono::steady_clock::now();
    const serial_line::Status status = wait.Wait(timeoutMs);
    if (!status.ok())
        std::printf("wait failed: %s\n", serial_line::StatusText(status).c_str());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

bool OnlyReady(const serial_line::LineWait& wait, size_t count, size_t port, unsigned events) {
    for (size_t i = 0; i < count; ++i) {
        if (wait.EventsOf(i) != (i == port ? events : 0u))
            return false;
    }
    return true;
}

void ManyPorts() {
    std::vector<Port> ports(150);  // 300 handles: five tiers
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    serial_line::LineWait wait;
    SetEvent(ports[120].input);
    Check(Turn(wait, ports, stop, 5000) < 1000 &&
              OnlyReady(wait, ports.size(), 120, serial_line::kLineReadable),
          "input on port 120 of 150 is seen, and only there");
    ResetEvent(ports[120].input);
    SetEvent(ports[3].output);
    SetEvent(ports[149].input);
    Turn(wait, ports, stop, 5000);
    Check(wait.EventsOf(3) == serial_line::kLineWritable &&
              wait.EventsOf(149) == serial_line::kLineReadable,
          "two ports ready at once in two tiers are both told");
    ResetEvent(ports[3].output);
    ResetEvent(ports[149].input);
    const double quiet = Turn(wait, ports, stop, 50);
    Check(quiet >= 45 && quiet < 1000 && OnlyReady(wait, ports.size(), ports.size(), 0),
          "with nothing ready the wait lasts its timeout");
    SetEvent(stop);
    Turn(wait, ports, stop, 5000);
    Check(wait.EventsOf(ports.size()) == serial_line::kLineReadable,
          "the stop event is seen among 150 ports");
    ResetEvent(stop);
    bool everyTurn = true;
    for (size_t turn = 0; turn < 300; ++turn) {
        SetEvent(ports[turn % ports.size()].input);
        Turn(wait, ports, stop, 5000);
        everyTurn = everyTurn &&
                    OnlyReady(wait, ports.size(), turn % ports.size(), serial_line::kLineReadable);
        ResetEvent(ports[turn % ports.size()].input);
    }
    Check(everyTurn, "300 turns in a row, each seeing its one ready port");
}

void FewPorts() {
    std::vector<Port> ports(10);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    serial_line::LineWait wait;
    SetEvent(ports[7].input);
    Check(Turn(wait, ports, stop, 5000) < 1000 &&
              OnlyReady(wait, ports.size(), 7, serial_line::kLineReadable),
          "input on port 7 of 10 is seen, and only there");
}

}  // namespace

int main() {
    FewPorts();
    ManyPorts();
    return g_failures == 0 ? 0 : 1;
}
