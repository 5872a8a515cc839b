// SPDX-License-Identifier: MIT
#include "tools/devsim/host_stream.h"

#include "tools/devsim/hex.h"

namespace devsim {

// Sorts each incoming byte by how much of a frame has been collected: none, part of the header, or
// a full header whose length tells where the frame ends. frame_ is the whole parsing state
// together with skipping_, which keeps a run of junk down to one fault. Events take their times
// and tag from first_ms_, last_ms_ and first_tag_, so those must be set before an event is built.
// Bytes have to be fed in order of arrival, and Close reports what is left when the line goes.
std::vector<StreamEvent> HostStream::Feed(const HostByte& byte) {
    std::vector<StreamEvent> events;
    if (frame_.empty()) {
        FeedOutsideFrame(byte, &events);
    } else if (frame_.size() < kHeaderBytes) {
        FeedHeader(byte, &events);
    } else {
        Append(byte);
        if (frame_.size() == FrameSize(frame_.data())) {
            FinishFrame(&events);
        }
    }
    return events;
}

std::vector<StreamEvent> HostStream::Close() {
    std::vector<StreamEvent> events;
    if (!frame_.empty()) {
        // Built before Reset, which clears the bytes it reports.
        events.push_back(Fault(ViolationKind::kTruncatedFrame,
                               std::to_string(frame_.size()) + " bytes of a frame", frame_));
    }
    Reset();
    return events;
}

void HostStream::Reset() {
    frame_.clear();
    skipping_ = false;
}

void HostStream::FeedOutsideFrame(const HostByte& byte, std::vector<StreamEvent>* events) {
    if (byte.value == kSyncByte) {
        skipping_ = false;
        StreamEvent sync;
        sync.first_ms = sync.last_ms = byte.arrival_ms;
        sync.tag = byte.tag;
        events->push_back(sync);  // its own time, not that of the last frame
    } else if (byte.value == kFrameHead1) {
        skipping_ = false;
        first_ms_ = byte.arrival_ms;
        first_tag_ = byte.tag;
        Append(byte);
    } else if (!skipping_) {
        skipping_ = true;
        // A stray byte never passes through Append, so its last time is set here too.
        first_ms_ = last_ms_ = byte.arrival_ms;
        first_tag_ = byte.tag;
        events->push_back(
            Fault(ViolationKind::kStrayByte, "byte " + HexByte(byte.value), {byte.value}));
    }
}

// Bytes 1 to 4: each is checked as it comes, so a bad header never swallows what follows.
void HostStream::FeedHeader(const HostByte& byte, std::vector<StreamEvent>* events) {
    // The position this byte will take, as it is not in frame_ yet. Each check below applies at
    // its own offset and passes at the others.
    const size_t offset = frame_.size();
    const bool head_ok = offset != 1 || byte.value == kFrameHead2;
    const bool direction_ok = offset != 2 || byte.value == kDirHost;
    if (!head_ok || !direction_ok) {
        Append(byte);
        events->push_back(Fault(head_ok ? ViolationKind::kBadDirection : ViolationKind::kBadHead,
                                "header " + HexBytes(frame_), frame_));
        // Both settings come before the byte is fed again: a leftover header would be joined to
        // the new frame, and FeedOutsideFrame must be able to end the skipping. A sync byte here
        // yields the second event of the call.
        frame_.clear();
        skipping_ = true;
        if (byte.value == kSyncByte || byte.value == kFrameHead1) {
            FeedOutsideFrame(byte, events);  // it may begin what comes next
        }
        return;
    }
    Append(byte);
    if (frame_.size() == kHeaderBytes) {
        // High byte first: 0x01 and 0x02 make 258.
        const int length = frame_[3] << 8 | frame_[4];
        if (length < kMinHostLength || length > kMaxHostLength) {
            events->push_back(
                Fault(ViolationKind::kBadLength, "length value " + std::to_string(length), frame_));
            frame_.clear();
            skipping_ = true;
        }
    }
}

void HostStream::FinishFrame(std::vector<StreamEvent>* events) {
    // The last two bytes are the checksum and the end byte, so this is both the count of bytes
    // summed and the checksum's index. In a frame of 10 bytes the sum covers 0 to 7, the checksum
    // is at 8 and the end byte at 9.
    const size_t length = frame_.size() - 2;
    StreamEvent event = Event(StreamEvent::Type::kFrame, frame_);
    event.checksum_ok = frame_[length] == FrameChecksum(frame_.data(), length);
    event.end_ok = frame_.back() == kFrameEnd;
    events->push_back(event);
    frame_.clear();
}

StreamEvent HostStream::Fault(ViolationKind kind, const std::string& detail,
                              const Bytes& dropped) const {
    StreamEvent event = Event(StreamEvent::Type::kFault, dropped);
    event.fault = kind;
    event.detail = detail;
    return event;
}

// An event about the bytes since the last frame began (or the one stray byte).
StreamEvent HostStream::Event(StreamEvent::Type type, const Bytes& bytes) const {
    StreamEvent event;
    event.type = type;
    event.bytes = bytes;
    event.first_ms = first_ms_;
    event.last_ms = last_ms_;
    event.tag = first_tag_;
    return event;
}

void HostStream::Append(const HostByte& byte) {
    frame_.push_back(byte.value);
    last_ms_ = byte.arrival_ms;
}

}  // namespace devsim
