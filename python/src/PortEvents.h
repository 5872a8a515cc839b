// SPDX-License-Identifier: MIT
// A port's state changes, as a script's on_event receives them: what the tool's displays show
// of a port, told once each time it changes (waiting for the chip, the handshake, each block
// confirmed, the outcome).
#ifndef KORVANE_PYTHON_PORTEVENTS_H
#define KORVANE_PYTHON_PORTEVENTS_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/run/PortReport.h"
#include "cli/station/StationView.h"

namespace korvane_python {

struct PortEvent {
    std::string port;   // as the script gave it
    int board = 0;      // a station's board under way; 0 for flash
    std::string state;  // "resetting", "waiting", "handshake", "transfer", "outcome", ...
    int blocksConfirmed = 0;
    std::string outcome;  // with "outcome": "confirmed", "failed", ...; else empty
    std::string text;     // the state in the tool's words
};

using EventSink = std::function<void(PortEvent)>;

// The ports of `flash`, as the loop shows them before every wait.
class FlashEvents {
public:
    explicit FlashEvents(EventSink sink) : sink_(std::move(sink)) {}
    void Update(const std::vector<cli::PortReport>& reports);

private:
    EventSink sink_;
    std::vector<std::optional<cli::PortReport>> last_;
};

// The ports of a station, as its screen is drawn.
class StationEvents {
public:
    explicit StationEvents(EventSink sink) : sink_(std::move(sink)) {}
    void Update(const cli::StationView& view);

private:
    EventSink sink_;
    std::vector<std::optional<PortEvent>> last_;
};

}  // namespace korvane_python

#endif
