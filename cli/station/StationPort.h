// SPDX-License-Identifier: MIT
// One port of a station: board after board, each a flash run of its own on the same open port.
//
// The port sends sync bytes until a chip greets, flashes that board, and goes straight back to
// sync bytes: the next greeting is the next board. Only a greeting starts a board (FlashRun's
// gate), so what a flashed board's program says on its UART never does. A port that goes away
// (an adapter unplugged, a line that hangs up) is closed and opened again, by its PORT argument,
// once it is back.
//
// With a reset pulse the station cannot tell a new board by its greeting alone, since a
// flashed board greets again after every pulse. So each board is started by the pulse: the
// first at once, each later one once the fixture's status lines (DSR, CD) have changed, as a
// board goes out and the next comes in, and then held still for the settle time.
//
// Like a run, the port does no waiting of its own: the loop serves its session and calls
// AfterTurn with the time; NextDeadline says when it wants a call without any input.
#ifndef KORVANE_CLI_STATION_STATIONPORT_H
#define KORVANE_CLI_STATION_STATIONPORT_H

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/run/FlashLoop.h"
#include "cli/serials/BoardSerial.h"

namespace cli {

// A port as the station opens it, at the start and again after it came back.
struct OpenedPort {
    std::unique_ptr<PortLink> link;  // null when it could not be opened; then `error` says why
    std::string device;              // the device the argument led to
    std::string adapter;             // the USB serial number; empty when none
    std::string warning;             // another program has the device
    std::string error;
};
using PortOpener = std::function<OpenedPort(const std::string& portArg)>;
// Makes the unit serial stamp of each board a port starts; empty without unit serials.
using StampMaker = std::function<std::unique_ptr<BoardSerial>()>;

struct StationTiming {
    std::chrono::milliseconds reopenPeriod{500};  // how often an unplugged port is looked for
    std::chrono::milliseconds linesPeriod{50};    // how often the status lines are read
    std::chrono::milliseconds settleTime{500};    // how long they must stay still for a board
};

enum class PortState {
    kSyncing,    // sending sync bytes (after the pulse, with --reset) for the next board
    kFlashing,   // a board is being flashed
    kSwapping,   // with --reset: the last board is done; waiting for the next one to be in
    kUnplugged,  // the port is gone; looking for it again
    kDone,       // the station has all the boards it was asked for
};

// A board whose run has ended, for the station to count and log.
struct BoardEnd {
    RunStatus status;
    bool cutOff = false;                  // the station ended in the middle of it
    std::unique_ptr<BoardSerial> serial;  // its unit serial's stamp, with unit serials
};

class StationPort {
public:
    StationPort(std::string portArg, const FirmwareImage& image, const RunTiming& runTiming,
                const StationTiming& timing, BoardGate& gate, PortOpener opener,
                StampMaker stamps = {});

    // Takes the port opened at the start and starts its first board.
    void Attach(OpenedPort opened, TimePoint now);

    // Looks after the port once the loop has served it: the end of a board, a port that went
    // away or came back, the status lines. Returns the board that ended, if one did.
    std::optional<BoardEnd> AfterTurn(TimePoint now);
    TimePoint NextDeadline() const;

    // The station needs no more boards: a port not in the middle of one is let go now, the
    // others once their board has ended.
    void Retire();
    // The board cut off when the station ended (the loop interrupted its run), if there was one.
    std::optional<BoardEnd> TakeCutOff(TimePoint now);
    // Closes the port (its settings restored, its lock released), which is then done.
    void Close();

    PortSession& Session() { return session_; }
    const PortSession& Session() const { return session_; }
    const std::string& PortArg() const { return session_.report.port; }
    const std::string& Adapter() const { return adapter_; }
    PortState State() const { return state_; }
    // Why the port is away, while it is.
    const std::string& AwayReason() const { return awayReason_; }
    // Messages for the screen: the port went away, came back, another program has it.
    std::vector<std::string> TakeNews();
    // The board under way was let start but has no unit serial yet.
    bool AwaitsSerial() const;
    // The unit serial of the board under way, once it has one.
    std::optional<uint64_t> SerialUnderWay() const;

private:
    void StartBoard(TimePoint now);
    std::optional<BoardEnd> Conclude(TimePoint now);
    void GoAway(const std::string& reason, TimePoint now);
    void LookForPort(TimePoint now);
    void WatchLines(TimePoint now);
    void Let(OpenedPort opened);
    BoardEnd EndOf(const RunStatus& status, bool cutOff);

    const FirmwareImage& image_;
    RunTiming runTiming_;
    StationTiming timing_;
    BoardGate& gate_;
    PortOpener opener_;
    StampMaker stamps_;
    std::unique_ptr<BoardSerial> stamp_;  // of the board under way
    PortSession session_;
    std::string adapter_;
    PortState state_ = PortState::kSyncing;
    bool retiring_ = false;
    std::string awayReason_;
    std::vector<std::string> news_;
    TimePoint lookAgain_ = TimePoint::max();
    // With a reset pulse: the status lines as last read, and a change not acted on yet.
    serial_line::ModemStatus lines_;
    TimePoint readLines_ = TimePoint::max();
    std::optional<TimePoint> linesMoved_;
    bool pulseSeen_ = false;  // the lines are read afresh after the pulse
};

// Whether a run ended because the port itself went away, not the board.
bool PortLost(const RunStatus& status);

}  // namespace cli

#endif
