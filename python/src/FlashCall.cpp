// SPDX-License-Identifier: MIT
#include <sstream>

#include "Arguments.h"
#include "Calls.h"
#include "PythonErrors.h"
#include "cli/flash/FlashPorts.h"
#include "cli/flash/FlashSerials.h"
#include "cli/output/JsonReport.h"
#include "cli/ports/PortsCommand.h"

namespace py = pybind11;

namespace korvane_python {

py::object FromJson(const std::string& line) {
    return py::module_::import("json").attr("loads")(line);
}

namespace {

py::dict EventDict(const PortEvent& event) {
    py::dict dict;
    dict["port"] = event.port.empty() ? py::object(py::none()) : py::object(py::str(event.port));
    if (event.board > 0)
        dict["board"] = event.board;
    dict["state"] = event.state;
    dict["blocks_confirmed"] = event.blocksConfirmed;
    dict["outcome"] =
        event.outcome.empty() ? py::object(py::none()) : py::object(py::str(event.outcome));
    dict["text"] = event.text;
    return dict;
}

// The unit serials asked for, their numbers' source open and what an earlier run left
// unrecorded told (as korvane.PortWarning); null without unit serials.
std::unique_ptr<cli::FlashSerials> PrepareSerials(const cli::FlashOptions& options,
                                                  const ImageArgument& read) {
    if (!options.serials.plan)
        return nullptr;
    std::string error = cli::UnitSerialRefusal(read.image, options.serials);
    if (!error.empty())
        RaiseImageRefusal(read.name, error);
    std::unique_ptr<cli::UnitSerialSource> source = cli::OpenUnitSerials(options.serials, &error);
    if (!source)
        Raise("Error", error);
    auto serials = std::make_unique<cli::FlashSerials>(options, read.image, std::move(source));
    const auto tell = [](const std::string& message, const std::string&) { Warn(message); };
    if (!serials->ReportUnlogged(tell, &error))
        Raise("Error", error);
    return serials;
}

}  // namespace

void Deliver(EngineThread& engine, const py::object& onEvent, const PortEvent& event) {
    if (onEvent.is_none())
        return;
    try {
        onEvent(EventDict(event));
    } catch (py::error_already_set& raised) {
        engine.Finish(raised.matches(PyExc_KeyboardInterrupt) ? kKeyboardInterrupt : kStopEvent);
        throw;
    }
}

py::list Flash(const py::object& image, const std::vector<std::string>& ports,
               const py::object& reset, bool resetInvert, const py::object& wait, bool force,
               const TagArguments& tags, const cli::UnitSerialTexts& unitSerials,
               const py::object& onEvent, const py::object& stop) {
    const ImageArgument read = ReadImageArgument(image);
    cli::FlashOptions options;
    options.image = read.name;
    options.ports = ports;
    options.timing = TimingOf(reset, resetInvert, wait);
    options.force = force;
    options.tags = TagsOf(tags.order, tags.operatorName, tags.stationName);
    if (ports.empty())
        Raise("UsageError", "--port is required");
    std::string error;
    if (!cli::ParseUnitSerialOptions(unitSerials, ports.size(), &options.serials, &error))
        Raise("UsageError", error);
    const std::unique_ptr<cli::FlashSerials> serials = PrepareSerials(options, read);

    std::vector<cli::PortSession> sessions;
    std::vector<std::string> warnings;
    bool resolved = false;
    {
        py::gil_scoped_release release;
        resolved = cli::ResolveFlashPorts(options, &sessions, &warnings, &error);
    }
    for (const std::string& warning : warnings)
        Warn(warning);
    if (!resolved)
        Raise("UsageError", error);
    for (const cli::PortSession& session : sessions) {
        if (!session.holderWarning.empty())
            Warn(session.report.port + ": " + session.holderWarning);
    }

    std::vector<cli::PortReport> reports;
    EngineThread engine;
    engine.Start([&] {
        FlashEvents events([&engine](PortEvent event) {
            EngineItem item;
            item.kind = EngineItem::Kind::kEvent;
            item.event = std::move(event);
            engine.Push(std::move(item));
        });
        cli::OpenFlashPorts(read.image, options, &sessions, serials.get());
        const auto show = [&events](const std::vector<cli::PortReport>& now) {
            events.Update(now);
        };
        cli::RunAll(sessions, &engine.Stop(), show, &error);
        reports = cli::Reports(sessions, cli::Clock::now());
        sessions.clear();  // every port closed, its settings restored and its lock released
        events.Update(reports);
    });
    EngineItem item;
    while (engine.Next(stop, &item))
        Deliver(engine, onEvent, item.event);
    std::vector<cli::RecordFacts> facts;
    if (error.empty())
        cli::RecordFactsOf(options, read.image, reports.size(), &facts, &error);
    for (size_t i = 0; error.empty() && serials && i < reports.size(); ++i)
        serials->Fill(i, reports[i], &facts[i], &error);
    if (error.empty() && serials)
        serials->MarkLogged(&error);
    if (!error.empty())
        Raise("Error", error);
    py::list results;
    for (size_t i = 0; i < reports.size(); ++i)
        results.append(FromJson(cli::JsonLine(reports[i], facts[i])));
    return results;
}

py::object Ports() {
    std::ostringstream out;
    {
        py::gil_scoped_release release;
        cli::RunPortsCommand(cli::PortsOptions{true}, out);
    }
    return FromJson(out.str());
}

}  // namespace korvane_python
