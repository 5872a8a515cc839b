// SPDX-License-Identifier: MIT
#include "tools/devsim/wire.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace devsim {

namespace {

// The greeting's free content: who answers, padded with zeros to fill L = 33.
constexpr char kGreetingText[] = "korvane-devsim boot loader";

// Each body repeats the command byte because BuildFrame adds only the header in front of it.
struct CommandInfo {
    uint8_t command;
    const char* name;
    Bytes body;  // command byte and parameters of the fixed frame; empty for data
};

const std::vector<CommandInfo>& CommandTable() {
    // Built on the first call and kept until exit, so the pointers FindCommand returns into it
    // stay valid.
    static const std::vector<CommandInfo> kCommands = {
        {kCmdSetup1, "setup1", {kCmdSetup1, 0x80, 0xFD, 0x00, 0x00, 0x00, 0x83}},
        {kCmdSetup2, "setup2", {kCmdSetup2, 0x80, 0xFD}},
        {kCmdRepeat, "repeat", {kCmdRepeat}},
        {kCmdPrepare, "prepare", {kCmdPrepare}},
        {kCmdData, "data", {}},
        {kCmdFinish, "finish", {kCmdFinish}},
    };
    return kCommands;
}

const CommandInfo* FindCommand(uint8_t command) {
    for (const CommandInfo& info : CommandTable()) {
        if (info.command == command) {
            return &info;
        }
    }
    return nullptr;
}

}  // namespace

// The sum starts at 1, which supplies the format's plus one, and is cut to a byte only at the end.
uint8_t FrameChecksum(const uint8_t* data, size_t count) {
    return static_cast<uint8_t>(std::accumulate(data, data + count, 1u));
}

// Starts at 0, unlike the checksum, and always reads 128 bytes: all 0xFF gives 32640, echoed as
// 0x80.
uint8_t BlockSum(const uint8_t* payload) {
    return static_cast<uint8_t>(std::accumulate(payload, payload + kBlockBytes, 0u));
}

// For the one-byte repeat body, L is 5 + 1 = 6 and the frame takes 8 bytes: 46 B9 6A 00 06 80 F0
// 16.
Bytes BuildFrame(uint8_t direction, const Bytes& body) {
    const size_t length = kHeaderBytes + body.size();
    Bytes frame(length + 2, 0);
    frame[0] = kFrameHead1;
    frame[1] = kFrameHead2;
    frame[2] = direction;
    frame[3] = static_cast<uint8_t>(length >> 8);
    frame[4] = static_cast<uint8_t>(length & 0xFF);
    std::copy(body.begin(), body.end(), frame.begin() + kHeaderBytes);
    // Has to follow the header and body writes, since the sum covers both.
    frame[length] = FrameChecksum(frame.data(), length);
    frame[length + 1] = kFrameEnd;
    return frame;
}

Bytes GreetingFrame(uint8_t echo) {
    Bytes body(kGreetingLength - kHeaderBytes, 0);
    body[0] = kStatusOk;
    body[1] = echo;
    // Leaves out the terminating NUL. Status and echo leave 26 of the 28 body bytes, which the
    // text fills exactly; the minimum would cut a longer one.
    std::memcpy(&body[2], kGreetingText, std::min(sizeof kGreetingText - 1, body.size() - 2));
    return BuildFrame(kDirDevice, body);
}

Bytes AnswerFrame(uint8_t status, uint8_t echo, uint8_t command) {
    return BuildFrame(kDirDevice, {status, echo, command});
}

Bytes ExpectedCommandFrame(uint8_t command) {
    const CommandInfo* info = FindCommand(command);
    // Data frames have no fixed content, so their empty body gives the same empty result as an
    // unknown command.
    if (info == nullptr || info->body.empty()) {
        return {};
    }
    return BuildFrame(kDirHost, info->body);
}

const char* CommandName(uint8_t command) {
    const CommandInfo* info = FindCommand(command);
    return info != nullptr ? info->name : "unknown";
}

}  // namespace devsim
