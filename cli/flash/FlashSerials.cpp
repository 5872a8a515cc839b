// SPDX-License-Identifier: MIT
#include "cli/flash/FlashSerials.h"

#include "cli/image/ImageDigest.h"
#include "cli/output/JsonReport.h"
#include "cli/output/RecordText.h"

namespace cli {

FlashSerials::FlashSerials(const FlashOptions& options, const FirmwareImage& image,
                           std::unique_ptr<UnitSerialSource> source)
    : options_(options), image_(image), source_(std::move(source)) {}

bool FlashSerials::ReportUnlogged(const UnloggedTeller& tell, std::string* error) {
    for (const ReservedSerial& reserved : source_->Unlogged()) {
        tell("unit serial " + std::to_string(reserved.number) +
                 ": its board's outcome was never recorded (" + kUnknownOutcomeReason + ")",
             reserved.record);
        if (!source_->MarkLogged(reserved.number, error))
            return false;
    }
    return true;
}

BoardStamp* FlashSerials::StampFor(const PortReport& port) {
    Board board;
    const std::string id = NewRecordId();
    const RecordFor record = [this, id, port](uint64_t number) {
        BoardRecord unknown;
        unknown.time = std::chrono::system_clock::now();
        unknown.port = port.port;
        unknown.device = port.device;
        unknown.board = 1;
        unknown.outcome = RecordOutcome::kUnknown;
        unknown.reason = kUnknownOutcomeReason;
        unknown.facts = {id,
                         options_.tags,
                         number,
                         ImageName(options_.image),
                         ChipBytesSha256(image_),
                         Sha256Hex(ChipBytesWithSerial(image_, options_.serials.plan->address,
                                                       options_.serials.plan->format, number))};
        return JsonLine(unknown);
    };
    board.stamp = std::make_unique<BoardSerial>(*source_, *options_.serials.plan, record, id);
    boards_.push_back(std::move(board));
    return boards_.back().stamp.get();
}

bool FlashSerials::Fill(size_t index, const PortReport& report, RecordFacts* facts,
                        std::string* error) {
    const Board& board = boards_[index];
    const std::optional<uint64_t>& number = board.stamp->Number();
    if (!number)
        return true;
    if (!report.status.stampSent)
        return source_->GiveBack(*number, error);
    facts->recordId = board.stamp->RecordId();
    facts->unitSerial = number;
    facts->imageSha256 = Sha256Hex(ChipBytesWithSerial(image_, options_.serials.plan->address,
                                                       options_.serials.plan->format, *number));
    sent_.push_back(*number);
    return true;
}

bool FlashSerials::MarkLogged(std::string* error) {
    for (uint64_t number : sent_) {
        if (!source_->MarkLogged(number, error))
            return false;
    }
    sent_.clear();
    return true;
}

bool FlashSerials::UsedUp() const {
    for (const Board& board : boards_) {
        if (board.stamp->UsedUp())
            return true;
    }
    return false;
}

bool FlashSerials::Failed() const {
    for (const Board& board : boards_) {
        if (board.stamp->Failed())
            return true;
    }
    return false;
}

}  // namespace cli
