// SPDX-License-Identifier: MIT
// The package's calls into the engine, as korvane/__init__.py makes them.
#ifndef KORVANE_PYTHON_CALLS_H
#define KORVANE_PYTHON_CALLS_H

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineThread.h"
#include "PortEvents.h"
#include "cli/serials/UnitSerialOptions.h"

namespace korvane_python {

// The parts of a record a script gives: order, operator, station name (each None or text).
struct TagArguments {
    pybind11::object order, operatorName, stationName;
};

// korvane.flash(): one dict per port, the fields of `korvane-cli flash --json`.
pybind11::list Flash(const pybind11::object& image, const std::vector<std::string>& ports,
                     const pybind11::object& reset, bool resetInvert, const pybind11::object& wait,
                     bool force, const TagArguments& tags, const cli::UnitSerialTexts& serials,
                     const pybind11::object& onEvent, const pybind11::object& stop);

// korvane.ports(): the list of `korvane-cli ports --json`.
pybind11::object Ports();

// Calls on_event (unless None) with the event. What it raises ends the engine's runs before it
// goes on up: a KeyboardInterrupt as Ctrl+C, anything else as the stop event.
void Deliver(EngineThread& engine, const pybind11::object& onEvent, const PortEvent& event);

// A JSON line of the tool's, as Python values.
pybind11::object FromJson(const std::string& line);

// korvane.station(): the station on the engine's thread, its records taken one by one.
class StationRun {
public:
    StationRun(const pybind11::object& image, const std::vector<std::string>& ports,
               const pybind11::object& boards, const pybind11::object& log,
               const pybind11::object& reset, bool resetInvert, bool force,
               const TagArguments& tags, const cli::UnitSerialTexts& serials);
    ~StationRun();

    // The next board's record, calling on_event for the events before it; None once the station
    // has ended. Raises korvane.LogError when a record could not be written, and
    // korvane.UnitSerialsUsedUp once the station ended for want of unit serials.
    pybind11::object Next(const pybind11::object& onEvent, const pybind11::object& stop);
    // Ends the station (the board under way cut off and logged as such) and waits for it.
    void Close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace korvane_python

#endif
