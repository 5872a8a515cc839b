// SPDX-License-Identifier: MIT
#include "cli/database/Connection.h"
#include "cli/database/Forwarder.h"
#include "cli/database/Schema.h"
#include "cli/output/ExitCodes.h"
#include "cli/station/StationDatabase.h"

namespace cli {
namespace {

class LogForwarding : public StationForwarding {
public:
    LogForwarding(const StationOptions& options, std::unique_ptr<Connection> connection)
        : forwarder_(options.db, options.log, std::move(connection)) {}

    void LogGrew() override { forwarder_.LogGrew(); }
    long Waiting() const override { return forwarder_.Waiting(); }
    std::vector<std::string> TakeNews() override { return forwarder_.TakeNews(); }
    void Drain(std::chrono::steady_clock::time_point deadline) override {
        forwarder_.Drain(deadline);
    }
    long Stop() override { return forwarder_.Stop(); }

private:
    Forwarder forwarder_;
};

// The connection, once it is known to lead to Korvane's tables; null with `error`.
std::unique_ptr<Connection> OpenChecked(const std::string& conninfo, std::string* error) {
    std::unique_ptr<Connection> connection = Connection::Open(conninfo, error);
    if (!connection)
        return nullptr;
    int version = 0;
    if (!ReadSchemaVersion(*connection, &version, error))
        return nullptr;
    if (version != CurrentSchemaVersion()) {
        *error = (version == 0
                      ? std::string("it holds no Korvane tables")
                      : "it holds schema version " + std::to_string(version) +
                            ", this korvane-cli needs " + std::to_string(CurrentSchemaVersion())) +
                 "; korvane-cli db init --db ... makes them";
        return nullptr;
    }
    return connection;
}

}  // namespace

std::unique_ptr<StationForwarding> StartForwarding(const StationOptions& options,
                                                   std::vector<std::string>* messages,
                                                   int* status) {
    std::string error;
    std::unique_ptr<Connection> connection = OpenChecked(options.db, &error);
    if (!connection) {
        const std::string problem = "the database of --db cannot be used: " + error;
        if (!options.dbOptional) {
            messages->push_back(problem +
                                "; the line does not start without it (--db-optional "
                                "lets it run and send the records later)");
            *status = kExitDatabase;
            return nullptr;
        }
        messages->push_back(problem +
                            "; the line runs without it (--db-optional): the records "
                            "wait in the log and go once it answers");
    }
    return std::make_unique<LogForwarding>(options, std::move(connection));
}

}  // namespace cli
