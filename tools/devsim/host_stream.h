// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_HOST_STREAM_H
#define KORVANE_TOOLS_DEVSIM_HOST_STREAM_H

// Cuts the bytes a host sends into sync bytes and frames. A frame is taken whole once L + 2 bytes
// have arrived, even when its checksum or end byte is wrong, so a damaged frame is still reported.
// A header that cannot begin a host frame is dropped with one fault, and the bytes after it up to
// the next sync byte or 0x46 are skipped without further faults.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/devsim/violations.h"
#include "tools/devsim/wire.h"

namespace devsim {

struct HostByte {
    uint8_t value = 0;
    double arrival_ms = 0;
    uint64_t tag = 0;  // device frames written when the byte was read
};

struct StreamEvent {
    enum class Type { kSync, kFrame, kFault };
    Type type = Type::kSync;
    Bytes bytes;          // the frame, or the bytes a fault dropped
    double first_ms = 0;  // arrival of the first byte
    double last_ms = 0;   // arrival of the last byte
    uint64_t tag = 0;     // tag of the first byte
    bool checksum_ok = false;
    bool end_ok = false;
    ViolationKind fault = ViolationKind::kStrayByte;
    std::string detail;
};

class HostStream {
public:
    // Takes one byte; returns what it completed (usually nothing, at most two events).
    std::vector<StreamEvent> Feed(const HostByte& byte);

    // The line closed: a frame under way becomes a truncated-frame fault.
    std::vector<StreamEvent> Close();

    void Reset();

    bool InFrame() const { return !frame_.empty(); }

private:
    void FeedOutsideFrame(const HostByte& byte, std::vector<StreamEvent>* events);
    void FeedHeader(const HostByte& byte, std::vector<StreamEvent>* events);
    void FinishFrame(std::vector<StreamEvent>* events);
    StreamEvent Event(StreamEvent::Type type, const Bytes& bytes) const;
    StreamEvent Fault(ViolationKind kind, const std::string& detail, const Bytes& dropped) const;
    void Append(const HostByte& byte);

    Bytes frame_;
    double first_ms_ = 0;
    double last_ms_ = 0;
    uint64_t first_tag_ = 0;
    bool skipping_ = false;  // after a fault, until a sync byte or 0x46
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_HOST_STREAM_H
