// SPDX-License-Identifier: MIT
// What the flash loop waits on beside its ports for a request to stop every run: the tool's
// signals (SignalWatch.h), or whatever else a caller of the loop stops it by. A request is a
// number the source gives meaning to; the tool's are the signals' own.
#ifndef KORVANE_CLI_SYSTEM_STOPSOURCE_H
#define KORVANE_CLI_SYSTEM_STOPSOURCE_H

#include <string>

#include "platform/serial_line/line.h"

namespace cli {

class StopSource {
public:
    virtual ~StopSource() = default;
    // Readable once a request is waiting.
    virtual serial_line::WaitPoint Waitable() const = 0;
    // The request that arrived, or 0 when none is waiting.
    virtual int Take() = 0;
    // What a request Take() gave stands for, in words: "Ctrl+C (SIGINT)".
    virtual std::string Name(int request) const = 0;
};

}  // namespace cli

#endif
