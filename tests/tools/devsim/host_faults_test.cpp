// SPDX-License-Identifier: MIT
// A host that breaks the format or the order: each fault is reported, by kind, on its frame.

#include <gtest/gtest.h>

#include <numeric>

#include "tests/tools/devsim/devsim_fixture.h"

namespace devsim_test {
namespace {

// A host frame with the given body and a right checksum, for faults in the content.
Bytes HostFrame(const Bytes& body) {
    Bytes frame(body.size() + 7, 0);
    const Bytes header = {0x46, 0xB9, 0x6A, 0x00, static_cast<uint8_t>(5 + body.size())};
    std::copy(header.begin(), header.end(), frame.begin());
    std::copy(body.begin(), body.end(), frame.begin() + 5);
    frame[frame.size() - 2] =
        static_cast<uint8_t>(std::accumulate(frame.begin(), frame.end() - 2, 1u));
    frame.back() = 0x16;
    return frame;
}

Bytes With(Bytes frame, size_t offset, uint8_t value) {
    frame[offset] = value;
    return frame;
}

struct FaultCase {
    const char* name;
    Bytes sent;             // in place of setup1, right after the greeting
    const char* violation;  // the one violation expected
    bool answered;          // whether the device still answers
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
    return out << c.name;
}

class HostFrameFaults : public DevsimTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HostFrameFaults, AreReportedAndOnlyWholeFramesAreAnswered) {
    const FaultCase& fault = GetParam();
    Start();
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    host().Send(fault.sent);
    const Bytes answer = host().ReadFrame(fault.answered ? kFrameTimeout : kQuiet);
    EXPECT_EQ(!answer.empty(), fault.answered);
    ASSERT_TRUE(sim().WaitUntil(
        [](const devsim::Report& r) {
            return !r.downloads.empty() && !r.downloads.back().violations.empty();
        },
        kFrameTimeout));
    EXPECT_EQ(ViolationIds(LastDownload()), std::vector<std::string>{fault.violation});
}

INSTANTIATE_TEST_SUITE_P(
    Framing, HostFrameFaults,
    ::testing::Values(
        FaultCase{"checksum_off_by_one", With(kSetup1, 12, 0x06), "bad_checksum", false},
        FaultCase{"end_byte", With(kSetup1, 13, 0x17), "bad_end_byte", false},
        FaultCase{"device_direction", With(kRepeat, 2, 0x68), "bad_direction", false},
        FaultCase{"second_head_byte", With(kRepeat, 1, 0xB8), "bad_head", false},
        FaultCase{"length_too_short", Bytes{0x46, 0xB9, 0x6A, 0x00, 0x05, 0x80, 0xEF, 0x16},
                  "bad_length", false},
        FaultCase{"length_high_byte", With(kSetup1, 3, 0x01), "bad_length", false},
        FaultCase{"stray_byte_first",
                  [] {
                      Bytes bytes = {0x55};
                      bytes.insert(bytes.end(), kSetup1.begin(), kSetup1.end());
                      return bytes;
                  }(),
                  "stray_byte", true},
        FaultCase{"setup1_parameter", HostFrame({0x8F, 0x80, 0xFD, 0x00, 0x00, 0x00, 0x84}),
                  "wrong_content", true},
        FaultCase{"setup1_short", HostFrame({0x8F, 0x80, 0xFD}), "bad_length", true},
        FaultCase{"setup2_first", kSetup2, "out_of_order", true},
        FaultCase{"unknown_command", HostFrame({0x99}), "unknown_command", true}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(DevsimTest, AFrameBeforeTheGreetingIsNotAnswered) {
    Start();
    host().Send(kSetup1);
    EXPECT_TRUE(host().ReadUntilQuiet().empty());
    EXPECT_EQ(ViolationIds(WaitForReport(1).downloads.back()),
              std::vector<std::string>{"frame_before_greeting"});
}

struct OrderCase {
    const char* name;
    std::vector<Bytes> frames;  // after the greeting
    const char* violation;
    size_t frame;  // index of the frame it concerns
};

std::ostream& operator<<(std::ostream& out, const OrderCase& c) {
    return out << c.name;
}

class HostOrderFaults : public DevsimTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(HostOrderFaults, AreReportedOnTheFrameThatBrokeTheOrder) {
    const OrderCase& fault = GetParam();
    Start();
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    ExchangeAll({fault.frames.begin(), fault.frames.end() - 1});
    host().Send(fault.frames.back());  // its answer, if any, is no matter here
    const devsim::Download download = WaitForReport(fault.frames.size()).downloads.back();
    ASSERT_EQ(ViolationIds(download), std::vector<std::string>{fault.violation});
    EXPECT_EQ(download.violations[0].frame, static_cast<int>(fault.frame));
}

std::vector<Bytes> HandshakeThen(std::vector<Bytes> more) {
    std::vector<Bytes> frames = HandshakeFrames();
    frames.insert(frames.end(), more.begin(), more.end());
    return frames;
}

const Bytes kImage = TestImage(5120);

INSTANTIATE_TEST_SUITE_P(
    Sequence, HostOrderFaults,
    ::testing::Values(
        OrderCase{"sixth_repeat",
                  {kSetup1, kSetup2, kRepeat, kRepeat, kRepeat, kRepeat, kRepeat, kRepeat},
                  "out_of_order",
                  7},
        OrderCase{"prepare_early", {kSetup1, kSetup2, kRepeat, kPrepare}, "out_of_order", 3},
        OrderCase{
            "data_before_prepare", {kSetup1, kSetup2, DataFrame(kImage, 0)}, "out_of_order", 2},
        OrderCase{"block_skipped", HandshakeThen({DataFrame(kImage, 0), DataFrame(kImage, 2)}),
                  "bad_address", 9},
        OrderCase{"block_sent_twice", HandshakeThen({DataFrame(kImage, 0), DataFrame(kImage, 0)}),
                  "bad_address", 9},
        OrderCase{"address_not_a_block_start",
                  HandshakeThen({With(With(DataFrame(kImage, 0), 9, 0x40), 140,
                                      static_cast<uint8_t>(DataFrame(kImage, 0)[140] + 0x40))}),
                  "bad_address", 8},
        OrderCase{"payload_length",
                  HandshakeThen({With(With(DataFrame(kImage, 0), 11, 0x7F), 140,
                                      static_cast<uint8_t>(DataFrame(kImage, 0)[140] - 1))}),
                  "bad_payload_length", 8},
        OrderCase{"finish_before_the_data", HandshakeThen({kFinish}), "out_of_order", 8}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// Two frames in one write: the second cannot have waited for the answer to the first.
TEST_F(DevsimTest, AFrameSentBeforeTheAnswerIsReported) {
    Start();
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    Bytes both = kSetup1;
    both.insert(both.end(), kSetup2.begin(), kSetup2.end());
    host().Send(both);
    const devsim::Download download = WaitForReport(2).downloads.back();
    ASSERT_EQ(ViolationIds(download), std::vector<std::string>{"did_not_wait"});
    EXPECT_EQ(download.violations[0].frame, 1);
}

TEST_F(DevsimTest, FallsSilentAfterTooManyViolations) {
    Start();
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    for (int i = 0; i < 34; ++i) {
        host().Send(kSetup2);  // out of order every time
        host().ReadFrame(kQuiet);
    }
    EXPECT_EQ(ViolationIds(LastDownload()).back(), "too_many_violations");
    host().Send(kSetup1);
    EXPECT_TRUE(host().ReadUntilQuiet().empty());
}

}  // namespace
}  // namespace devsim_test
