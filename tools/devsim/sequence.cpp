// SPDX-License-Identifier: MIT
#include "tools/devsim/sequence.h"

#include "tools/devsim/hex.h"

namespace devsim {

namespace {

// Judges host frames one at a time against the order of a download. JudgeFrame checks the frame's
// own bytes, then its place in the order, and moves the caller's Expectation on last, because both
// checks need the state from before the frame. That Expectation is the only state kept between
// frames, and one frame can add several findings. Addresses are read with the highest byte first,
// so 00 00 01 00 is 256, the start of block 2.
uint32_t ReadAddress(const Bytes& frame) {
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        address = address << 8 | frame[kAddressOffset + i];
    }
    return address;
}

std::string BlockText(int block) {
    return "block " + std::to_string(block) + " (address " + std::to_string(block * kBlockBytes) +
           ")";
}

// Gives at most one finding, the broadest that fits: an unknown command, then a wrong length, then
// wrong content. An empty expected frame marks a command that no download uses, and it has to be
// ruled out before expected[4] is read.
void CheckCommandBytes(const Bytes& frame, std::vector<Finding>* findings) {
    const Bytes expected = ExpectedCommandFrame(frame[5]);
    const char* name = CommandName(frame[5]);
    if (expected.empty()) {
        findings->push_back({ViolationKind::kUnknownCommand, "command " + HexByte(frame[5])});
    } else if (expected.size() != frame.size()) {
        findings->push_back({ViolationKind::kBadLength,
                             std::string(name) + " with length value " + std::to_string(frame[4]) +
                                 ", expected " + std::to_string(expected[4])});
    } else if (expected != frame) {
        findings->push_back(
            {ViolationKind::kWrongContent,
             std::string(name) + " " + HexBytes(frame) + ", expected " + HexBytes(expected)});
    }
}

// Returns the block number, or -1 when the frame cannot be a block.
int CheckDataBytes(const Bytes& frame, const Expectation& expectation,
                   std::vector<Finding>* findings) {
    // Has to come first, since the reads below use fixed offsets. The length value leaves out the
    // last two bytes of the frame.
    if (frame.size() != static_cast<size_t>(kDataFrameLength) + 2) {
        findings->push_back({ViolationKind::kBadLength,
                             "data frame with length value " + std::to_string(frame[4])});
        return -1;
    }
    // A wrong payload length is noted but does not end the check, so the frame still gets its
    // block number and the sequence can move on.
    if (frame[10] != 0x00 || frame[11] != kBlockBytes) {
        findings->push_back({ViolationKind::kBadPayloadLength,
                             "payload length " + HexBytes({frame[10], frame[11]})});
    }
    const uint32_t address = ReadAddress(frame);
    // Address 128 is block 1; 100 is refused as no multiple of the block size, and 5120 because it
    // lies just past the image.
    if (address % kBlockBytes != 0 || address >= static_cast<uint32_t>(kImageBytes)) {
        findings->push_back({ViolationKind::kBadAddress,
                             "address " + std::to_string(address) + " is not a block start"});
        return -1;
    }
    const int block = static_cast<int>(address / kBlockBytes);
    // Compared only while data is due. In another stage CheckOrder already reports the frame, and
    // a second finding would say the same thing again. The block number is returned even when it
    // is not the expected one.
    if (expectation.stage == Stage::kData && block != expectation.next_block) {
        findings->push_back({ViolationKind::kBadAddress,
                             BlockText(block) + ", expected " + BlockText(expectation.next_block)});
    }
    return block;
}

void CheckOrder(uint8_t command, const Expectation& expectation, std::vector<Finding>* findings) {
    const uint8_t expected = ExpectedCommand(expectation);
    // The stage is tested too because ExpectedCommand answers kCmdFinish for a closed download, so
    // a second closing frame would otherwise pass.
    if (command == expected && expectation.stage != Stage::kClosed) {
        return;
    }
    std::string detail = std::string(CommandName(command)) + ", expected " +
                         (expectation.stage == Stage::kClosed ? "nothing" : CommandName(expected));
    // A repeat gets here in this stage only when repeats_left is 0 or less and prepare was due.
    if (command == kCmdRepeat && expectation.stage == Stage::kRepeats) {
        detail += " (repeat beyond the " + std::to_string(kHandshakeRepeats) + ")";
    }
    findings->push_back({ViolationKind::kOutOfOrder, detail});
}

// Follows the frame that came, not the one that was due. If setup2 arrives while setup1 is
// expected, the next frame due is a repeat, and the skipped setup1 costs one finding.
void Advance(uint8_t command, int block, Expectation* expectation) {
    switch (command) {
        case kCmdSetup1:
            expectation->stage = Stage::kSetup2;
            break;
        case kCmdSetup2:
            expectation->stage = Stage::kRepeats;
            break;
        case kCmdRepeat:
            expectation->stage = Stage::kRepeats;
            // Goes below 0 on extra repeats, which is why ExpectedCommand tests for greater than
            // 0.
            --expectation->repeats_left;
            break;
        case kCmdPrepare:
            expectation->stage = Stage::kData;
            expectation->next_block = 0;
            break;
        case kCmdData:
            // Without a valid block number the expectation stays put. Block 7 in place of block 5
            // makes 8 the next one, and block 39 leads to the closing frame.
            if (block >= 0) {
                expectation->next_block = block + 1;
                expectation->stage = block + 1 == kBlockCount ? Stage::kFinish : Stage::kData;
            }
            break;
        case kCmdFinish:
            expectation->stage = Stage::kClosed;
            break;
        default:
            break;
    }
}

}  // namespace

uint8_t ExpectedCommand(const Expectation& expectation) {
    switch (expectation.stage) {
        case Stage::kSetup1:
            return kCmdSetup1;
        case Stage::kSetup2:
            return kCmdSetup2;
        case Stage::kRepeats:
            return expectation.repeats_left > 0 ? kCmdRepeat : kCmdPrepare;
        case Stage::kData:
            return kCmdData;
        case Stage::kFinish:
        case Stage::kClosed:
            return kCmdFinish;
    }
    return kCmdFinish;
}

FrameVerdict JudgeFrame(const Bytes& frame, Expectation* expectation) {
    FrameVerdict verdict;
    verdict.command = frame[5];
    if (verdict.command == kCmdData) {
        verdict.block = CheckDataBytes(frame, *expectation, &verdict.findings);
    } else {
        CheckCommandBytes(frame, &verdict.findings);
        if (ExpectedCommandFrame(verdict.command).empty()) {
            return verdict;  // a command of no download has no place in its order
        }
    }
    CheckOrder(verdict.command, *expectation, &verdict.findings);
    Advance(verdict.command, verdict.block, expectation);
    return verdict;
}

// Leaves repeats_left alone: after two repeats and a restart, three are still due. next_block
// needs no reset here, since prepare sets it to 0.
void RestartHandshake(Expectation* expectation) {
    expectation->stage = Stage::kSetup1;
}

}  // namespace devsim
