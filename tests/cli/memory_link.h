// SPDX-License-Identifier: MIT
// A port in memory for flash runs under test: what the run writes is kept, what the test
// queues is read, and the line can be filled up or hung up at will.
#ifndef KORVANE_TESTS_CLI_MEMORY_LINK_H
#define KORVANE_TESTS_CLI_MEMORY_LINK_H

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "cli/PortLink.h"

namespace clitest {

using Bytes = std::vector<uint8_t>;

class MemoryLink : public cli::PortLink {
public:
    cli::WaitTarget Waitable() const override { return cli::WaitTarget{}; }
    cli::IoResult Read(uint8_t* buffer, size_t capacity) override;
    cli::IoResult Write(const uint8_t* data, size_t count) override;
    bool SetModemLine(cli::ModemLine line, bool asserted, std::string* error) override;

    void Queue(const Bytes& bytes) { incoming.push_back(bytes); }

    Bytes written;               // every byte the run wrote
    std::deque<Bytes> incoming;  // each entry comes back from one Read
    size_t room = SIZE_MAX;      // bytes the line takes before it is full
    bool hungUp = false;
    bool refuseModemLines = false;
    std::vector<std::pair<cli::ModemLine, bool>> modemChanges;
};

// The host frames in what a run wrote, sync bytes left out.
std::vector<Bytes> HostFrames(const Bytes& written);
int SyncBytes(const Bytes& written);

// Device frames as a boot loader sends them.
Bytes DeviceFrame(uint8_t status, uint8_t echo);
Bytes Greeting(uint8_t echo = 0);

}  // namespace clitest

#endif
