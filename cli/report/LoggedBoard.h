// SPDX-License-Identifier: MIT
// One board as a report reads it back: a station's log line or a row of the factory's database.
// Every field a log of any version may lack is optional or empty, since older logs hold fewer
// fields than newer ones and a report reads both side by side.
#ifndef KORVANE_CLI_REPORT_LOGGEDBOARD_H
#define KORVANE_CLI_REPORT_LOGGEDBOARD_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

enum class BoardOutcome { kConfirmed, kFailed, kUnknown };

using WallTime = std::chrono::system_clock::time_point;

struct LoggedBoard {
    std::optional<WallTime> time;  // when the outcome was known
    std::string port;
    std::string device;
    std::string adapter;
    std::optional<int> board;  // 1, 2, 3, ... on its port
    BoardOutcome outcome = BoardOutcome::kFailed;
    std::optional<int> blocksConfirmed;
    std::optional<double> seconds;
    std::string reason;
    std::string image;
    std::string imageSha256;
    std::string recordId;
    std::string order;
    std::string operatorName;
    std::string station;
    std::string korvaneVersion;
    std::optional<std::int64_t> unitSerial;
    std::string firmwareSha256;
};

// "confirmed", "failed", "unknown".
const char* OutcomeWord(BoardOutcome outcome);

}  // namespace cli

#endif
