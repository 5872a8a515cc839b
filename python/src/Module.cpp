// SPDX-License-Identifier: MIT
// korvane._engine: the calls korvane/__init__.py wraps, and the tool's exit statuses, which the
// package's exceptions carry.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "Calls.h"
#include "cli/output/ExitCodes.h"

namespace py = pybind11;
using namespace pybind11::literals;

PYBIND11_MODULE(_engine, module) {
    module.doc() = "korvane-cli's engine, for the korvane package";
    module.attr("VERSION") = KORVANE_VERSION;

    py::dict statuses;
    size_t count = 0;
    const cli::ExitCodeText* texts = cli::ExitCodeTexts(&count);
    for (size_t i = 0; i < count; ++i)
        statuses[py::int_(texts[i].code)] = texts[i].text;
    module.attr("EXIT_STATUSES") = statuses;
    module.attr("EXIT_INTERNAL") = static_cast<int>(cli::kExitInternal);
    module.attr("EXIT_USAGE") = static_cast<int>(cli::kExitUsage);
    module.attr("EXIT_BAD_IMAGE") = static_cast<int>(cli::kExitBadImage);
    module.attr("EXIT_CANNOT_OPEN") = static_cast<int>(cli::kExitCannotOpen);
    module.attr("EXIT_SERIALS_USED_UP") = static_cast<int>(cli::kExitSerialsUsedUp);
    module.attr("EXIT_DATABASE") = static_cast<int>(cli::kExitDatabase);

    py::class_<korvane_python::TagArguments>(module, "Tags")
        .def(py::init([](py::object order, py::object operatorName, py::object stationName) {
                 return korvane_python::TagArguments{order, operatorName, stationName};
             }),
             "order"_a, "operator"_a, "station_name"_a);
    // The unit serial options as the tool's texts ("" when not given), checked by its rules.
    py::class_<cli::UnitSerialTexts>(module, "UnitSerials")
        .def(py::init([](std::string at, std::string format, std::string state, std::string from,
                         std::string to, std::string given, bool overwrite) {
                 return cli::UnitSerialTexts{at, format, state, from, to, given, overwrite, false};
             }),
             "at"_a, "format"_a, "state"_a, "from_"_a, "to"_a, "given"_a, "overwrite"_a);
    module.def("flash", &korvane_python::Flash, "image"_a, "ports"_a, "reset"_a, "reset_invert"_a,
               "wait"_a, "force"_a, "tags"_a, "unit_serials"_a, "on_event"_a, "stop"_a);
    module.def("ports", &korvane_python::Ports);
    py::class_<korvane_python::StationRun>(module, "StationRun")
        .def(py::init<const py::object&, const std::vector<std::string>&, const py::object&,
                      const py::object&, const py::object&, bool, bool,
                      const korvane_python::TagArguments&, const cli::UnitSerialTexts&>(),
             "image"_a, "ports"_a, "boards"_a, "log"_a, "reset"_a, "reset_invert"_a, "force"_a,
             "tags"_a, "unit_serials"_a)
        .def("next", &korvane_python::StationRun::Next, "on_event"_a, "stop"_a)
        .def("close", &korvane_python::StationRun::Close);
}
