// SPDX-License-Identifier: MIT
#include "web/engine/StateJson.h"

#include <cstdio>

namespace web {
namespace {

// Turns a run's report into one JSON object. RunStateJson finds the names of the phase and the
// failure in two constant tables, which IdOf searches row by row, and passes every string through
// Quoted, while numbers, true, false and null go in bare. FailureId uses the same lookup for a
// failure alone. Nothing is kept between calls, so they need no order.
template <typename T>
struct Named {
    T value;
    const char* id;
};

constexpr Named<cli::Phase> kPhases[] = {
    {cli::Phase::kIdle, "idle"},
    {cli::Phase::kResetting, "resetting"},
    {cli::Phase::kWaiting, "waiting"},
    {cli::Phase::kHandshake, "handshake"},
    {cli::Phase::kTransfer, "transfer"},
    {cli::Phase::kClosing, "closing"},
    {cli::Phase::kConfirmed, "confirmed"},
    {cli::Phase::kFailed, "failed"},
    {cli::Phase::kNoGreeting, "no-greeting"},
    {cli::Phase::kInterrupted, "interrupted"},
};

constexpr Named<cli::RunFailure> kFailures[] = {
    {cli::RunFailure::kRefused, "refused"},
    {cli::RunFailure::kWrongEcho, "wrong-echo"},
    {cli::RunFailure::kRestarted, "restarted"},
    {cli::RunFailure::kSilent, "silent"},
    {cli::RunFailure::kHungUp, "hung-up"},
    {cli::RunFailure::kReadFailed, "read-failed"},
    {cli::RunFailure::kWriteFailed, "write-failed"},
    {cli::RunFailure::kResetFailed, "reset-failed"},
    {cli::RunFailure::kNoGreeting, "no-greeting"},
    {cli::RunFailure::kClosingUnsent, "closing-unsent"},
};

// The table's length N is deduced, so a new row needs no count changed. A value without a row
// gives `otherwise`: "idle" for a phase, "unknown" for a failure.
template <typename T, size_t N>
const char* IdOf(const Named<T> (&table)[N], T value, const char* otherwise) {
    for (const Named<T>& entry : table) {
        if (entry.value == value)
            return entry.id;
    }
    return otherwise;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            // Bytes from 0x80 up pass unchanged, so UTF-8 text stays whole. Where char is signed
            // they are negative, and without the cast below they would count as control
            // characters.
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

const char* FailureId(cli::RunFailure failure) {
    return IdOf(kFailures, failure, "unknown");
}

std::string RunStateJson(const cli::PortReport& report) {
    const cli::RunStatus& status = report.status;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", status.seconds);
    // Without a failure the value is a bare null, not the string "null", so the two can be told
    // apart.
    return std::string("{") + "\"phase\":" + Quoted(IdOf(kPhases, status.phase, "idle")) +
           ",\"outcome\":" + Quoted(cli::OutcomeId(cli::OutcomeOf(report))) +
           ",\"text\":" + Quoted(cli::DescribeState(report)) +
           ",\"greeted\":" + (status.greeted ? "true" : "false") +
           ",\"blocksSent\":" + std::to_string(status.blocksSent) +
           ",\"blocksConfirmed\":" + std::to_string(status.blocksConfirmed) +
           ",\"failure\":" + (status.failure ? Quoted(FailureId(*status.failure)) : "null") +
           ",\"reason\":" + Quoted(status.reason) + ",\"seconds\":" + seconds + "}";
}

}  // namespace web
