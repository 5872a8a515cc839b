// SPDX-License-Identifier: MIT
#include "cli/station/StationStatusPage.h"

#include "cli/output/ExitCodes.h"
#include "cli/output/JsonReport.h"
#include "cli/report/FigureBuilder.h"
#include "cli/report/LogSource.h"
#include "cli/report/ReportPage.h"
#include "cli/station/StationPage.h"
#include "cli/station/StationStatusJson.h"
#include "cli/station/StationStatusScreen.h"
#include "cli/status/StatusServer.h"

namespace cli {

namespace {

// The report's figures on the page follow the boards at most this often: each new set is a
// page that every client is sent again.
constexpr std::chrono::milliseconds kFiguresPeriod{500};

// The page is the report of the boards this station has logged, as `korvane-cli report` makes
// it of the log, with the live part in its head.
class StatusPage : public StationStatusPage, public StatusSink {
public:
    explicit StatusPage(std::unique_ptr<StatusServer> server) : server_(std::move(server)) {}

    std::string Start() override {
        server_->Start();
        return server_->Url();
    }

    std::unique_ptr<StationScreen> Beside(std::unique_ptr<StationScreen> screen,
                                          const std::string& title) override {
        title_ = title;
        return MakeStatusScreen(std::move(screen), *this);
    }

    // A board goes into the figures as a report reads it from the log; one whose record did
    // not reach the log is not in it.
    void Board(const BoardRecord& record, const StationRow& row) override {
        LoggedBoard board;
        std::string why;
        if (row.last && row.last->logged && ParseLogLine(JsonLine(record), &board, &why)) {
            builder_.Add(board);
            figuresChanged_ = true;
        }
    }

    // A state the clients already have is not sent again.
    void State(const StationView& view, bool ended) override {
        const TimePoint now = Clock::now();
        if (!figures_ || (figuresChanged_ && (ended || now >= nextFigures_))) {
            figures_ = std::make_shared<const FigureBuilder>(builder_);
            figuresChanged_ = false;
            nextFigures_ = now + kFiguresPeriod;
            ++pageVersion_;
        }
        std::string json = StatusJson(view, ended);
        if (json == lastJson_ && pageVersion_ == lastPageVersion_)
            return;
        auto snapshot = std::make_shared<StatusSnapshot>();
        snapshot->json = json;
        snapshot->page = [figures = figures_, title = title_] {
            FigureBuilder builder = *figures;
            return ReportPage(builder.Finish(title, {}, {}), StationPageHead());
        };
        snapshot->pageVersion = pageVersion_;
        server_->Publish(std::move(snapshot));
        lastJson_ = std::move(json);
        lastPageVersion_ = pageVersion_;
    }

private:
    std::unique_ptr<StatusServer> server_;
    std::string title_;
    FigureBuilder builder_;
    std::shared_ptr<const FigureBuilder> figures_;
    bool figuresChanged_ = false;
    TimePoint nextFigures_ = TimePoint::min();
    unsigned long pageVersion_ = 0;
    unsigned long lastPageVersion_ = 0;
    std::string lastJson_;
};

}  // namespace

std::unique_ptr<StationStatusPage> OpenStatusPage(const std::string& address, int* status,
                                                  std::string* error) {
    StatusAddress where;
    if (!ParseStatusAddress(address, &where, error)) {
        *status = kExitUsage;
        return nullptr;
    }
    std::unique_ptr<StatusServer> server = StatusServer::Listen(where, error);
    if (!server) {
        *error = "the status page " + *error;
        *status = kExitInternal;
        return nullptr;
    }
    return std::make_unique<StatusPage>(std::move(server));
}

}  // namespace cli
