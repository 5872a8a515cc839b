// SPDX-License-Identifier: MIT
#include "cli/run/RunFailures.h"

namespace cli {
namespace {

struct FailureText {
    RunFailure failure;
    const char* text;
};

constexpr FailureText kTexts[] = {
    {RunFailure::kRefused, "the device refused the block"},
    {RunFailure::kWrongEcho, "the device echoed a wrong block sum"},
    {RunFailure::kRestarted, "the device started over after the handshake"},
    {RunFailure::kSilent, "the device fell silent"},
    {RunFailure::kHungUp, "the port hung up (adapter unplugged?)"},
    {RunFailure::kReadFailed, "reading the port failed"},
    {RunFailure::kWriteFailed, "writing the port failed"},
    {RunFailure::kResetFailed, "the reset line could not be switched"},
    {RunFailure::kNoGreeting, "no answer from the chip"},
    {RunFailure::kClosingUnsent, "every block confirmed, but the closing frame was not sent"},
    {RunFailure::kNoStamp, "no unit serial for this board"},
};

}  // namespace

const char* RunFailureText(RunFailure failure) {
    for (const FailureText& entry : kTexts) {
        if (entry.failure == failure)
            return entry.text;
    }
    return "unknown failure";
}

std::string DescribeFailure(RunFailure failure, const std::string& detail) {
    std::string text = RunFailureText(failure);
    return detail.empty() ? text : text + ": " + detail;
}

}  // namespace cli
