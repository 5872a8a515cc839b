// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_WIRE_H
#define KORVANE_TOOLS_DEVSIM_WIRE_H

// The bytes on the line between a host and the boot loader, as the device sees them.
// Every frame is 46 B9 <direction> <L high> <L low> <command> ... <checksum> 16, where L is the
// offset of the checksum and the checksum is the sum of bytes 0..L-1 plus one, modulo 256.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace devsim {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSyncByte = 0x7F;  // sent alone by the host until the device greets
constexpr uint8_t kFrameHead1 = 0x46;
constexpr uint8_t kFrameHead2 = 0xB9;
constexpr uint8_t kDirHost = 0x6A;    // byte 2 of a frame from the host
constexpr uint8_t kDirDevice = 0x68;  // byte 2 of a frame from the device
constexpr uint8_t kFrameEnd = 0x16;

// Command bytes (byte 5) of the host's frames.
constexpr uint8_t kCmdSetup1 = 0x8F;
constexpr uint8_t kCmdSetup2 = 0x8E;
constexpr uint8_t kCmdRepeat = 0x80;
constexpr uint8_t kCmdPrepare = 0x84;
constexpr uint8_t kCmdData = 0x00;
constexpr uint8_t kCmdFinish = 0x82;

// Status bytes (byte 5) of the device's frames. Only 0x81 means something to a host.
constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusRefused = 0x81;
constexpr uint8_t kStatusImageWritten = 0x90;

constexpr int kHeaderBytes = 5;        // head, head, direction, L high, L low
constexpr int kGreetingLength = 33;    // L of the greeting: a host knows it by this alone
constexpr int kAnswerLength = 8;       // L of every other device frame
constexpr int kDataFrameLength = 140;  // L of a data frame: header, command, 4+2 bytes, payload
constexpr int kMinHostLength = 6;      // a bare command
constexpr int kMaxHostLength = kDataFrameLength;
constexpr int kBlockBytes = 128;
constexpr int kBlockCount = 40;
constexpr int kImageBytes = kBlockBytes * kBlockCount;
constexpr int kHandshakeRepeats = 5;
constexpr int kPayloadOffset = 12;  // of a data frame
constexpr int kAddressOffset = 6;   // 32-bit big-endian block address in a data frame

// Sum of bytes plus one, modulo 256: the checksum of a frame whose checksum byte follows them.
uint8_t FrameChecksum(const uint8_t* data, size_t count);

// Sum of the 128 payload bytes of a data frame, modulo 256, as the device echoes it.
uint8_t BlockSum(const uint8_t* payload);

// A complete frame: header with the given direction, body (command and parameters), checksum, end.
Bytes BuildFrame(uint8_t direction, const Bytes& body);

// The device's greeting (L = 33). Byte 6 carries `echo`, as in every device frame, so that a host
// in its data phase takes it as well.
Bytes GreetingFrame(uint8_t echo);

// The device's answer to one host frame (L = 8): status, block-sum echo, the command answered.
Bytes AnswerFrame(uint8_t status, uint8_t echo, uint8_t command);

// The fixed host frame of a command other than data, or an empty vector for an unknown command.
Bytes ExpectedCommandFrame(uint8_t command);

// A short lower-case name of a host command ("setup1", "data", ...), "unknown" otherwise.
const char* CommandName(uint8_t command);

// Offset of the first byte after a frame whose header starts at `frame`: L + 2.
inline size_t FrameSize(const uint8_t* frame) {
    return static_cast<size_t>(frame[4]) + 2;
}

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_WIRE_H
