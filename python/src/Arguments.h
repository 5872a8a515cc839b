// SPDX-License-Identifier: MIT
// What flash() and station() share of their arguments, checked by the tool's own rules and
// refused in its words: the image (a path or bytes) and the run's timing.
#ifndef KORVANE_PYTHON_ARGUMENTS_H
#define KORVANE_PYTHON_ARGUMENTS_H

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "cli/image/FirmwareImage.h"
#include "cli/output/BoardRecord.h"
#include "cli/run/FlashRun.h"

namespace korvane_python {

struct ImageArgument {
    cli::FirmwareImage image;
    std::string name;                 // the path as given, or "<bytes>"
    std::optional<std::string> path;  // none for bytes
};

// `image` is a str (a path; "-" is standard input, as for the tool) or bytes. Raises
// korvane.ImageError.
ImageArgument ReadImageArgument(const pybind11::object& image);

// `reset` None or the tool's --reset text ("dtr:200"); `wait` None or seconds (a float).
// Raises korvane.UsageError.
cli::RunTiming TimingOf(const pybind11::object& reset, bool resetInvert,
                        const pybind11::object& wait);

// `order`, `operatorName`, `stationName`: None or text, as --order, --operator and
// --station-name. Raises korvane.UsageError.
cli::RecordTags TagsOf(const pybind11::object& order, const pybind11::object& operatorName,
                       const pybind11::object& stationName);

}  // namespace korvane_python

#endif
