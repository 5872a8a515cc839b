// SPDX-License-Identifier: MIT
#include "Arguments.h"
#include "Calls.h"
#include "PythonErrors.h"
#include "cli/image/ImageDigest.h"
#include "cli/output/ExitCodes.h"
#include "cli/station/Station.h"
#include "cli/station/StationPorts.h"

namespace py = pybind11;

namespace korvane_python {
namespace {

// How often the station's ports are looked at for events: often enough to tell every block.
constexpr std::chrono::milliseconds kEventPeriod{20};

// The station's screen for a script: what the operator would see, as events in the queue.
class EventScreen : public cli::StationScreen {
public:
    explicit EventScreen(EngineThread& engine)
        : engine_(engine), events_([this](PortEvent event) { Push(std::move(event)); }) {}

    cli::TimePoint NextDraw() const override { return lastDraw_ + kEventPeriod; }
    void Draw(const cli::StationView& view, cli::TimePoint now) override {
        lastDraw_ = now;
        events_.Update(view);
    }
    void Board(const cli::BoardRecord&, const cli::StationRow&) override {}
    void Message(const std::string& text, bool) override {
        PortEvent event;
        event.state = "message";
        event.text = text;
        Push(std::move(event));
    }
    void Finish(const cli::StationView& view) override { events_.Update(view); }

private:
    void Push(PortEvent event) {
        EngineItem item;
        item.kind = EngineItem::Kind::kEvent;
        item.event = std::move(event);
        engine_.Push(std::move(item));
    }

    EngineThread& engine_;
    StationEvents events_;
    cli::TimePoint lastDraw_{};
};

cli::StationOptions OptionsOf(const ImageArgument& image, const std::vector<std::string>& ports,
                              const py::object& boards, const py::object& log,
                              const py::object& reset, bool resetInvert, bool force,
                              const TagArguments& tags, const cli::UnitSerialTexts& serials) {
    cli::StationOptions options;
    options.image = image.name;
    options.ports = ports;
    options.timing = TimingOf(reset, resetInvert, py::none());
    options.force = force;
    options.tags = TagsOf(tags.order, tags.operatorName, tags.stationName);
    if (ports.empty())
        Raise("UsageError", "--port is required");
    std::string error;
    if (!boards.is_none() &&
        !cli::ParseBoards(py::str(boards).cast<std::string>(), &options.boards, &error))
        Raise("UsageError", error);
    if (!cli::ParseUnitSerialOptions(serials, ports.size(), &options.serials, &error))
        Raise("UsageError", error);
    if (!log.is_none())
        options.log = log.cast<std::string>();
    return options;
}

}  // namespace

// Declared in the order they are needed; the engine's thread last, so that it has ended
// before anything it uses goes.
struct StationRun::State {
    ImageArgument image;
    std::unique_ptr<cli::StationLog> log;
    std::unique_ptr<cli::UnitSerialSource> serials;
    std::string serialsUsedUp;  // what the station says once they ran out
    std::unique_ptr<EventScreen> screen;
    std::unique_ptr<cli::Station> station;
    int request = 0;
    std::string error;
    EngineThread engine;
};

StationRun::StationRun(const py::object& image, const std::vector<std::string>& ports,
                       const py::object& boards, const py::object& log, const py::object& reset,
                       bool resetInvert, bool force, const TagArguments& tags,
                       const cli::UnitSerialTexts& serials)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.image = ReadImageArgument(image);
    const cli::StationOptions options =
        OptionsOf(state.image, ports, boards, log, reset, resetInvert, force, tags, serials);
    std::string error = cli::UnitSerialRefusal(state.image.image, options.serials);
    if (!error.empty())
        RaiseImageRefusal(state.image.name, error);
    std::vector<cli::OpenedPort> opened;
    std::vector<std::string> warnings;
    int status = -1;
    {
        py::gil_scoped_release release;
        if (!options.log.empty()) {
            const std::optional<cli::FileIdentity> identity =
                state.image.path ? cli::ImageIdentity(*state.image.path) : std::nullopt;
            state.log = cli::OpenStationLog(options.log, identity, &error);
        }
        if (options.serials.plan && (options.log.empty() || state.log))
            state.serials = cli::OpenUnitSerials(options.serials, &error);
        if ((options.log.empty() || state.log) && (!options.serials.plan || state.serials))
            status = cli::OpenStationPorts(options, &opened, &warnings, &error);
    }
    if (!options.log.empty() && !state.log)
        Raise("LogError", error);
    if (options.serials.plan && !state.serials)
        Raise("Error", error + "; the station does not start without its unit serials");
    for (const std::string& warning : warnings)
        Warn(warning);
    if (status == cli::kExitUsage)
        Raise("UsageError", error);
    if (status >= 0)
        Raise("PortError", error);
    for (const cli::OpenedPort& port : opened) {
        if (!port.warning.empty())
            Warn(port.warning);
    }

    cli::StationSetup setup{state.image.name,
                            cli::ChipBytesSha256(state.image.image),
                            options.tags,
                            options.timing,
                            cli::StationTiming{},
                            options.boards,
                            [&state](const std::string& line, std::string*) {
                                EngineItem item;
                                item.kind = EngineItem::Kind::kRecord;
                                item.line = line;
                                state.engine.Push(std::move(item));
                                return true;
                            },
                            options.serials.plan,
                            state.serials.get()};
    if (options.serials.plan)
        state.serialsUsedUp = cli::UnitSerialsUsedUpText(options, options.serials);
    state.screen = std::make_unique<EventScreen>(state.engine);
    // The package's station keeps its log alone; it sends nothing to a database.
    state.station =
        std::make_unique<cli::Station>(state.image.image, setup, state.log.get(), nullptr,
                                       *state.screen, cli::StationReopener(options));
    // What an earlier run left unlogged goes into the log first, as the tool does.
    if (!state.station->LogUnlogged(&error))
        Raise("LogError", error);
    for (size_t i = 0; i < opened.size(); ++i)
        state.station->AddPort(options.ports[i], std::move(opened[i]));
    state.engine.Start([&state] {
        state.request = state.station->Run(&state.engine.Stop(), &state.error);
        state.station->Finish(state.request);
        if (const std::string ended = state.serials ? state.serials->EndInOrder() : "";
            !ended.empty())
            state.screen->Message(ended, true);
    });
}

StationRun::~StationRun() = default;

py::object StationRun::Next(const py::object& onEvent, const py::object& stop) {
    State& state = *state_;
    EngineItem item;
    while (state.engine.Next(stop, &item)) {
        if (item.kind == EngineItem::Kind::kRecord)
            return FromJson(item.line);
        Deliver(state.engine, onEvent, item.event);
    }
    if (state.station->RecordLost())
        Raise("LogError", state.error);
    if (state.request < 0)
        Raise("Error", state.error);
    if (state.request == 0 && state.station->SerialsRanOut())
        Raise("UnitSerialsUsedUp", state.serialsUsedUp);
    return py::none();
}

void StationRun::Close() {
    state_->engine.Finish(kStopEvent);
}

}  // namespace korvane_python
