// SPDX-License-Identifier: MIT
#include "cli/station/StationStatusScreen.h"

#include <algorithm>

namespace cli {

namespace {

// Progress on the page: often enough to follow a board's blocks, rare enough to cost nothing.
constexpr std::chrono::milliseconds kPublishPeriod{250};

class StatusScreen : public StationScreen {
public:
    StatusScreen(std::unique_ptr<StationScreen> screen, StatusSink& sink)
        : screen_(std::move(screen)), sink_(sink) {}

    TimePoint NextDraw() const override { return std::min(screen_->NextDraw(), nextPublish_); }

    void Draw(const StationView& view, TimePoint now) override {
        if (now >= screen_->NextDraw())
            screen_->Draw(view, now);
        if (now >= nextPublish_) {
            sink_.State(view, false);
            nextPublish_ = now + kPublishPeriod;
        }
    }

    void Board(const BoardRecord& record, const StationRow& row) override {
        screen_->Board(record, row);
        sink_.Board(record, row);
        nextPublish_ = TimePoint::min();
    }

    void Message(const std::string& text, bool problem) override {
        screen_->Message(text, problem);
    }

    void Finish(const StationView& view) override {
        screen_->Finish(view);
        sink_.State(view, true);
    }

private:
    std::unique_ptr<StationScreen> screen_;
    StatusSink& sink_;
    TimePoint nextPublish_ = TimePoint::min();
};

}  // namespace

std::unique_ptr<StationScreen> MakeStatusScreen(std::unique_ptr<StationScreen> screen,
                                                StatusSink& sink) {
    return std::make_unique<StatusScreen>(std::move(screen), sink);
}

}  // namespace cli
