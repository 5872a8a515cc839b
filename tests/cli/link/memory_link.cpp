// SPDX-License-Identifier: MIT
#include "tests/cli/link/memory_link.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace clitest {

cli::IoResult MemoryLink::Read(uint8_t* buffer, size_t capacity) {
    if (hungUp)
        return {cli::IoStatus::kHungUp, 0, "hung up"};
    if (incoming.empty())
        return {cli::IoStatus::kWouldBlock, 0, ""};
    Bytes& next = incoming.front();
    const size_t count = std::min(capacity, next.size());
    std::memcpy(buffer, next.data(), count);
    next.erase(next.begin(), next.begin() + static_cast<long>(count));
    if (next.empty())
        incoming.pop_front();
    return {cli::IoStatus::kDone, count, ""};
}

cli::IoResult MemoryLink::Write(const uint8_t* data, size_t count) {
    if (hungUp)
        return {cli::IoStatus::kHungUp, 0, "hung up"};
    const size_t taken = std::min(count, room);
    room -= taken;
    written.insert(written.end(), data, data + taken);
    return {cli::IoStatus::kDone, taken, ""};
}

bool MemoryLink::SetModemLine(cli::ModemLine line, bool asserted, std::string* error) {
    if (refuseModemLines) {
        *error = "not supported";
        return false;
    }
    modemChanges.emplace_back(line, asserted);
    return true;
}

bool MemoryLink::ReadModemInputs(cli::ModemInputs* inputs, std::string* error) {
    if (refuseModemLines) {
        *error = "not supported";
        return false;
    }
    *inputs = modemInputs;
    return true;
}

std::vector<Bytes> HostFrames(const Bytes& written) {
    std::vector<Bytes> frames;
    size_t at = 0;
    while (at < written.size()) {
        if (written[at] == 0x7F || at + 5 > written.size()) {
            ++at;
            continue;
        }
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
            at += at + 5 <= written.size() ? size_t{written[at + 4]} + 2 : 1;
        }
    }
    return count;
}

static Bytes Close(Bytes frame) {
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
