// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_VIOLATIONS_H
#define KORVANE_TOOLS_DEVSIM_VIOLATIONS_H

// Every way a host can break the wire format or the order of a download, as the device sees it.

namespace devsim {

enum class ViolationKind {
    kStrayByte,            // a byte other than the sync byte between frames
    kBadHead,              // 0x46 not followed by 0xB9
    kBadDirection,         // byte 2 is not the host's direction byte
    kBadLength,            // length value wrong for a host frame or for its command
    kBadChecksum,          // checksum byte does not match
    kBadEndByte,           // last byte is not 0x16
    kTruncatedFrame,       // the line closed in the middle of a frame
    kFrameBeforeGreeting,  // a frame before the device greeted
    kUnknownCommand,       // command byte of no host frame
    kWrongContent,         // a command frame that differs from its fixed bytes
    kOutOfOrder,           // a frame other than the one the download needs next
    kBadAddress,           // data frame address not a block start or out of sequence
    kBadPayloadLength,     // data frame payload length is not 00 80
    kDidNotWait,           // a frame sent before the device's answer to the previous one
    kWentOn,               // went on after an answer that refused, failed or never came
    kImageMismatch,        // the image received differs from the one expected
    kTooManyViolations,    // so many faults that the device stopped answering
};

// Stable identifier for reports ("bad_checksum") and a sentence for people.
const char* ViolationId(ViolationKind kind);
const char* ViolationText(ViolationKind kind);

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_VIOLATIONS_H
