// SPDX-License-Identifier: MIT
// Every way a run can go wrong, with its text, in one table. A reason shown to the user is
// the text, then what the run knew at the time ("block 12 of 40").
#ifndef KORVANE_CLI_RUN_RUNFAILURES_H
#define KORVANE_CLI_RUN_RUNFAILURES_H

#include <string>

namespace cli {

enum class RunFailure {
    kRefused,        // the device answered a data frame with "refused"
    kWrongEcho,      // the device echoed another block sum than the block's
    kRestarted,      // the device greeted again once the handshake was through
    kSilent,         // no device frame to answer for the watchdog's time
    kHungUp,         // the line went away
    kReadFailed,     // reading the port failed otherwise
    kWriteFailed,    // writing the port failed
    kResetFailed,    // the driver would not move the reset line
    kNoGreeting,     // the chip did not answer the sync bytes within the wait
    kClosingUnsent,  // all blocks confirmed, but the closing frame could not be written
    kNoStamp,        // the board's own bytes (its unit serial) could not be had
};

const char* RunFailureText(RunFailure failure);

// The text followed by ": " and the detail, or the text alone for an empty detail.
std::string DescribeFailure(RunFailure failure, const std::string& detail);

}  // namespace cli

#endif
