// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_EXIT_CODES_H
#define KORVANE_TOOLS_DEVSIM_EXIT_CODES_H

// Exit statuses of korvane-devsim, each with the sentence --help gives for it.

namespace devsim {

constexpr int kExitComplete = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitViolations = 2;
constexpr int kExitUsage = 64;
constexpr int kExitIoError = 74;

struct ExitCodeInfo {
    int code;
    const char* text;
};

constexpr ExitCodeInfo kExitCodeTable[] = {
    {kExitComplete, "the download completed and every frame was well-formed"},
    {kExitIncomplete, "no download completed, or one the host began did not"},
    {kExitViolations, "the host broke the wire format or the order of a download"},
    {kExitUsage, "bad command line"},
    {kExitIoError, "the line or a file could not be opened, read or written"},
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_EXIT_CODES_H
