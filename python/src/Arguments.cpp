// SPDX-License-Identifier: MIT
#include "Arguments.h"

#include "PythonErrors.h"
#include "cli/flash/FlashOptions.h"
#include "cli/output/RecordText.h"

namespace py = pybind11;

namespace korvane_python {
namespace {

// The name bytes go by in errors and records, as "<stdin>" does for standard input.
constexpr char kBytesName[] = "<bytes>";

}  // namespace

ImageArgument ReadImageArgument(const py::object& image) {
    ImageArgument argument;
    cli::ImageError error;
    bool read = false;
    if (py::isinstance<py::bytes>(image)) {
        const std::string content = image.cast<std::string>();
        argument.name = kBytesName;
        py::gil_scoped_release release;
        read = cli::ParseFirmwareImage(argument.name,
                                       std::vector<uint8_t>(content.begin(), content.end()),
                                       &argument.image, &error);
    } else {
        const std::string path = image.cast<std::string>();
        argument.name = cli::ImageName(path);
        argument.path = path;
        py::gil_scoped_release release;
        read = cli::ReadFirmwareImage(path, &argument.image, &error);
    }
    if (!read)
        Raise(error);
    return argument;
}

cli::RunTiming TimingOf(const py::object& reset, bool resetInvert, const py::object& wait) {
    cli::RunTiming timing;
    std::string error;
    if (!wait.is_none()) {
        std::chrono::milliseconds milliseconds{};
        if (!cli::ParseWait(py::repr(py::float_(wait)).cast<std::string>(), &milliseconds, &error))
            Raise("UsageError", error);
        timing.greetingWait = milliseconds;
    }
    if (reset.is_none()) {
        if (resetInvert)
            Raise("UsageError", "--reset-invert needs --reset");
        return timing;
    }
    cli::ResetPulse pulse;
    if (!cli::ParseResetPulse(reset.cast<std::string>(), resetInvert, &pulse, &error))
        Raise("UsageError", error);
    timing.reset = pulse;
    return timing;
}

cli::RecordTags TagsOf(const py::object& order, const py::object& operatorName,
                       const py::object& stationName) {
    const auto text = [](const py::object& given) {
        return given.is_none() ? std::string() : given.cast<std::string>();
    };
    cli::RecordTags tags;
    std::string error;
    if (!cli::MakeRecordTags(text(order), text(operatorName), text(stationName), &tags, &error))
        Raise("UsageError", error);
    return tags;
}

}  // namespace korvane_python
