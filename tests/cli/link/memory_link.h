// SPDX-License-Identifier: MIT
// A port in memory for flash runs under test: what the run writes is kept, what the test
// queues is read, and the line can be filled up or hung up at will.
#ifndef KORVANE_TESTS_CLI_LINK_MEMORY_LINK_H
#define KORVANE_TESTS_CLI_LINK_MEMORY_LINK_H

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "cli/link/PortLink.h"

namespace clitest {

using Bytes = std::vector<uint8_t>;

class MemoryLink : public cli::PortLink {
public:
    serial_line::WaitPoint Waitable() const override { return serial_line::WaitPoint{}; }
    serial_line::Status Read(uint8_t* buffer, size_t capacity, size_t* got) override;
    serial_line::Status Write(const uint8_t* data, size_t count, size_t* sent) override;
    serial_line::Status SetModemLine(cli::ModemLine line, bool raised) override;
    serial_line::Status ReadModemInputs(serial_line::ModemStatus* inputs) override;
    bool LowLatency() const override { return false; }

    void Queue(const Bytes& bytes) { incoming.push_back(bytes); }

    Bytes written;               // every byte the run wrote
    std::deque<Bytes> incoming;  // each entry comes back from one Read
    size_t room = SIZE_MAX;      // bytes the line takes before it is full
    bool hungUp = false;
    bool refuseModemLines = false;
    std::vector<std::pair<cli::ModemLine, bool>> modemChanges;
    serial_line::ModemStatus modemInputs;  // what the fixture drives
};

// The host frames in what a run wrote, sync bytes left out.
std::vector<Bytes> HostFrames(const Bytes& written);
int SyncBytes(const Bytes& written);

// Device frames as a boot loader sends them.
Bytes DeviceFrame(uint8_t status, uint8_t echo);
Bytes Greeting(uint8_t echo = 0);

bool IsDataFrame(const Bytes& frame);
// The sum of a data frame's 128 payload bytes.
uint8_t BlockSum(const Bytes& frame);
// The well-behaved device's answer to a host frame: data frames with their block sum echoed,
// nothing for the closing frame.
Bytes GoodAnswer(const Bytes& frame);

}  // namespace clitest

#endif
