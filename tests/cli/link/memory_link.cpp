// SPDX-License-Identifier: MIT
#include "tests/cli/link/memory_link.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace clitest {

using serial_line::Error;
using serial_line::Status;

// Stands in for a serial port with plain containers: Read hands out what is queued in `incoming`,
// Write keeps bytes in `written` while `room` lasts, and the flags make calls fail. HostFrames and
// SyncBytes then walk `written` by each frame's length byte, and GoodAnswer turns a host frame
// into the reply a device would give.
Status MemoryLink::Read(uint8_t* buffer, size_t capacity, size_t* got) {
    *got = 0;
    if (hungUp)
        return Status{Error::kHungUp, 0};
    // Success with `*got` 0 means nothing has come yet, unlike a hang-up.
    if (incoming.empty())
        return Status{};
    // One Read never joins two entries; 10 bytes read with capacity 4 come as 4, 4 and 2.
    Bytes& next = incoming.front();
    *got = std::min(capacity, next.size());
    std::memcpy(buffer, next.data(), *got);
    next.erase(next.begin(), next.begin() + static_cast<long>(*got));
    if (next.empty())
        incoming.pop_front();
    return Status{};
}

Status MemoryLink::Write(const uint8_t* data, size_t count, size_t* sent) {
    *sent = 0;
    if (hungUp)
        return Status{Error::kHungUp, 0};
    *sent = std::min(count, room);
    // Nothing here refills `room`; at 0, Write succeeds with nothing sent.
    room -= *sent;
    written.insert(written.end(), data, data + *sent);
    return Status{};
}

Status MemoryLink::SetModemLine(cli::ModemLine line, bool raised) {
    if (refuseModemLines)
        return Status{Error::kNoModemLines, 0};
    modemChanges.emplace_back(line, raised);
    return Status{};
}

Status MemoryLink::ReadModemInputs(serial_line::ModemStatus* inputs) {
    if (refuseModemLines)
        return Status{Error::kNoModemLines, 0};
    *inputs = modemInputs;
    return Status{};
}

std::vector<Bytes> HostFrames(const Bytes& written) {
    std::vector<Bytes> frames;
    size_t at = 0;
    while (at < written.size()) {
        if (written[at] == 0x7F || at + 5 > written.size()) {
            ++at;
            continue;
        }
        // Byte 4 leaves out the two lead bytes: 0x08 means 10 in all.
        const size_t length = size_t{written[at + 4]} + 2;
        const size_t end = std::min(written.size(), at + length);
        frames.emplace_back(written.begin() + static_cast<long>(at),
                            written.begin() + static_cast<long>(end));
        at = end;
    }
    return frames;
}

int SyncBytes(const Bytes& written) {
    int count = 0;
    size_t at = 0;
    while (at < written.size()) {
        if (written[at] == 0x7F) {
            ++count;
            ++at;
        } else {
            // Skipping whole frames keeps a 0x7F inside one from being counted.
            at += at + 5 <= written.size() ? size_t{written[at + 4]} + 2 : 1;
        }
    }
    return count;
}

static Bytes Close(Bytes frame) {
    // Starting at 1 cancels the lead bytes, as 0x46 + 0xB9 + 1 = 0x100.
    unsigned sum = 1;
    for (uint8_t byte : frame)
        sum += byte;
    frame.push_back(static_cast<uint8_t>(sum));
    frame.push_back(0x16);
    return frame;
}

Bytes DeviceFrame(uint8_t status, uint8_t echo) {
    return Close({0x46, 0xB9, 0x68, 0x00, 0x08, status, echo, 0x00});
}

Bytes Greeting(uint8_t echo) {
    Bytes frame = {0x46, 0xB9, 0x68, 0x00, 33, 0x00, echo};
    frame.resize(33, 0x11);
    return Close(frame);
}

bool IsDataFrame(const Bytes& frame) {
    // 12 header bytes, 128 of payload, checksum and end byte make 142.
    return frame.size() == 142 && frame[5] == 0x00;
}

uint8_t BlockSum(const Bytes& frame) {
    return static_cast<uint8_t>(std::accumulate(frame.begin() + 12, frame.begin() + 140, 0u));
}

Bytes GoodAnswer(const Bytes& frame) {
    static const Bytes kClosing = {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x82, 0xF2, 0x16};
    if (frame == kClosing)
        return {};
    return DeviceFrame(0x00, IsDataFrame(frame) ? BlockSum(frame) : 0x00);
}

}  // namespace clitest
