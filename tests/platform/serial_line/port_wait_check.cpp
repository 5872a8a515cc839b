// SPDX-License-Identifier: MIT
// The serial line's wait over many lines on the real Win32 (run under Wine by
// tests/wine/cli_flash.py): a port among more than WaitForMultipleObjects takes at once is seen,
// in the second tier of waits, as promptly as one of a few; every ready port is told, not only the
// first; a wait with nothing ready lasts its timeout; the stop event is seen among many ports;
// a port taken out of the set, or no longer waiting to write, is not told. No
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

// The wait's set: every one of `ports` waiting for room to write, and the stop event.
void SetAll(serial_line::LineWait& wait, const std::vector<Port>& ports, HANDLE stop) {
    for (const Port& port : ports)
        wait.Set(&port, TargetOf(port), true);
    serial_line::WaitPoint signals;
    signals.input = stop;
    wait.Set(stop, signals, false);
}

// One wait over the set; how long it took.
double Turn(serial_line::LineWait& wait, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    const serial_line::Status status = wait.Wait(timeoutMs);
    if (!status.ok())
        std::printf("wait failed: %s\n", serial_line::StatusText(status).c_str());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

unsigned EventsOf(const serial_line::LineWait& wait, const void* key) {
    unsigned events = 0;
    for (const serial_line::ReadyLine& told : wait.Ready()) {
        if (told.key == key)
            events |= told.events;
    }
    return events;
}

// Only `key` was told, with `events`, and only once.
bool OnlyReady(const serial_line::LineWait& wait, const void* key, unsigned events) {
    return wait.Ready().size() == 1 && wait.Ready()[0].key == key &&
           wait.Ready()[0].events == events;
}

void ManyPorts() {
    std::vector<Port> ports(150);  // 300 handles: five tiers
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    serial_line::LineWait wait;
    SetAll(wait, ports, stop);
    SetEvent(ports[120].input);
    Check(Turn(wait, 5000) < 1000 && OnlyReady(wait, &ports[120], serial_line::kLineReadable),
          "input on port 120 of 150 is seen, and only there");
    ResetEvent(ports[120].input);
    SetEvent(ports[3].output);
    SetEvent(ports[149].input);
    Turn(wait, 5000);
    Check(wait.Ready().size() == 2 && EventsOf(wait, &ports[3]) == serial_line::kLineWritable &&
              EventsOf(wait, &ports[149]) == serial_line::kLineReadable,
          "two ports ready at once in two tiers are both told");
    ResetEvent(ports[3].output);
    ResetEvent(ports[149].input);
    const double quiet = Turn(wait, 50);
    Check(quiet >= 45 && quiet < 1000 && wait.Ready().empty(),
          "with nothing ready the wait lasts its timeout");
    SetEvent(stop);
    Turn(wait, 5000);
    Check(OnlyReady(wait, stop, serial_line::kLineReadable),
          "the stop event is seen among 150 ports");
    ResetEvent(stop);
    bool everyTurn = true;
    for (size_t turn = 0; turn < 300; ++turn) {
        const Port& port = ports[turn % ports.size()];
        SetEvent(port.input);
        Turn(wait, 5000);
        everyTurn = everyTurn && OnlyReady(wait, &port, serial_line::kLineReadable);
        ResetEvent(port.input);
    }
    Check(everyTurn, "300 turns in a row, each seeing its one ready port");
    wait.Remove(&ports[60]);
    wait.Set(&ports[61], TargetOf(ports[61]), false);
    SetEvent(ports[60].input);
    SetEvent(ports[61].output);
    SetEvent(ports[62].output);
    Turn(wait, 5000);
    Check(OnlyReady(wait, &ports[62], serial_line::kLineWritable),
          "a port taken out, and one that no longer waits to write, are not told");
}

void FewPorts() {
    std::vector<Port> ports(10);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    serial_line::LineWait wait;
    SetAll(wait, ports, stop);
    SetEvent(ports[7].input);
    Check(Turn(wait, 5000) < 1000 && OnlyReady(wait, &ports[7], serial_line::kLineReadable),
          "input on port 7 of 10 is seen, and only there");
}

}  // namespace

int main() {
    FewPorts();
    ManyPorts();
    return g_failures == 0 ? 0 : 1;
}
