// SPDX-License-Identifier: MIT
#include "tools/devsim/violations.h"

namespace devsim {

namespace {

// Looks up the two texts that go with a violation kind, a stable identifier for reports and a
// sentence for people. Both public functions go through the same search of one constant table, so
// the two texts of a kind come from the same row. The strings are literals: the returned pointers
// stay valid for the whole run and are not the caller's to free. Nothing here changes at run time,
// so threads may call in without a lock.
struct ViolationInfo {
    ViolationKind kind;
    const char* id;
    const char* text;
};

// Rows are matched by kind, not by position, so their order is free. A kind added to the enum
// needs a row here; without one it would compile and be reported as stray_byte.
constexpr ViolationInfo kViolationTable[] = {
    {ViolationKind::kStrayByte, "stray_byte", "a byte other than the sync byte between frames"},
    {ViolationKind::kBadHead, "bad_head", "0x46 not followed by 0xB9"},
    {ViolationKind::kBadDirection, "bad_direction", "direction byte is not 0x6A"},
    {ViolationKind::kBadLength, "bad_length", "length value does not fit the frame"},
    {ViolationKind::kBadChecksum, "bad_checksum", "checksum byte does not match"},
    {ViolationKind::kBadEndByte, "bad_end_byte", "frame does not end with 0x16"},
    {ViolationKind::kTruncatedFrame, "truncated_frame", "line closed in the middle of a frame"},
    {ViolationKind::kFrameBeforeGreeting, "frame_before_greeting",
     "host frame before the device's greeting"},
    {ViolationKind::kUnknownCommand, "unknown_command", "command byte of no host frame"},
    {ViolationKind::kWrongContent, "wrong_content", "command frame differs from its fixed bytes"},
    {ViolationKind::kOutOfOrder, "out_of_order", "frame out of the order of a download"},
    {ViolationKind::kBadAddress, "bad_address", "data frame address out of sequence"},
    {ViolationKind::kBadPayloadLength, "bad_payload_length", "payload length is not 00 80"},
    {ViolationKind::kDidNotWait, "did_not_wait",
     "host sent a frame before the device answered the previous one"},
    {ViolationKind::kWentOn, "went_on",
     "host went on after an answer that refused, failed or never came"},
    {ViolationKind::kImageMismatch, "image_mismatch",
     "received image differs from the expected one"},
    {ViolationKind::kTooManyViolations, "too_many_violations",
     "too many violations: the device stopped answering"},
};

// Returns a reference into the static table, so it outlives the call. kBadChecksum, for example,
// is found at the fifth row.
const ViolationInfo& Find(ViolationKind kind) {
    for (const ViolationInfo& info : kViolationTable) {
        if (info.kind == kind) {
            return info;
        }
    }
    return kViolationTable[0];  // unreachable: the table names every kind
}

}  // namespace

const char* ViolationId(ViolationKind kind) {
    return Find(kind).id;
}

const char* ViolationText(ViolationKind kind) {
    return Find(kind).text;
}

}  // namespace devsim
