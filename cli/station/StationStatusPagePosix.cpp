// SPDX-License-Identifier: MIT
#include "cli/station/StationStatusPage.h"

#include "cli/output/ExitCodes.h"
#include "cli/station/StationPage.h"
#include "cli/station/StationStatusJson.h"
#include "cli/station/StationStatusScreen.h"
#include "cli/status/StatusServer.h"

namespace cli {

namespace {

class StatusPage : public StationStatusPage {
public:
    explicit StatusPage(std::unique_ptr<StatusServer> server) : server_(std::move(server)) {}

    std::string Start() override {
        server_->Start();
        return server_->Url();
    }

    std::unique_ptr<StationScreen> Beside(std::unique_ptr<StationScreen> screen) override {
        return MakeStatusScreen(std::move(screen), [this](const StationView& view, bool ended) {
            Publish(view, ended);
        });
    }

private:
    // A state the clients already have is not sent again.
    void Publish(const StationView& view, bool ended) {
        std::string json = StatusJson(view, ended);
        if (json == lastJson_)
            return;
        auto snapshot = std::make_shared<StatusSnapshot>();
        snapshot->json = json;
        snapshot->page = [] { return std::string(StationPageHtml()); };
        server_->Publish(std::move(snapshot));
        lastJson_ = std::move(json);
    }

    std::unique_ptr<StatusServer> server_;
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
