// SPDX-License-Identifier: MIT
// `korvane-cli station` once its image is read, its log open and its ports taken: every port
// flashes board after board in the flash loop, each board's outcome goes to the log (on the
// disk before the station goes on), to standard output with --json, and to the screen.
//
// With a number of boards to flash, the station lets no more boards start than that number,
// and ends once the last of them has an outcome. Without one it runs until a signal. A log
// that cannot be written (or, with --json, a standard output that cannot) ends it at once; the
// board whose record was lost, and any cut off after it, are counted apart as not logged, never
// as confirmed, whatever the chip said. At the end a board under way is cut off and counted as
// failed, never as confirmed, and every port is closed.
#ifndef KORVANE_CLI_STATION_STATION_H
#define KORVANE_CLI_STATION_STATION_H

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/serials/BoardSerial.h"
#include "cli/station/StationDatabase.h"
#include "cli/station/StationLog.h"
#include "cli/station/StationPort.h"
#include "cli/station/StationScreen.h"

namespace cli {

// Where each board's line goes besides the log, once the log holds it: standard output with
// --json. False with `error` when it could not take the line, which ends the station as a log
// that cannot be written does.
using RecordEcho = std::function<bool(const std::string& line, std::string* error)>;

struct StationSetup {
    std::string imageName;    // the file as given
    std::string imageSha256;  // of the 5120 bytes every board is sent, before a unit serial
    RecordTags tags;          // order, operator, station
    RunTiming runTiming;      // the reset pulse
    StationTiming timing;
    std::optional<int> boards;  // end after this many
    RecordEcho echo;            // each board's line elsewhere too; empty for nowhere
    // With unit serials: where they go and where they come from.
    std::optional<UnitSerialPlan> serialPlan = std::nullopt;
    UnitSerialSource* serials = nullptr;
};

class Station : public LoopKeeper, public BoardGate {
public:
    // `log` may be null (no --log), and so may `forwarding` (no --db); `opener` takes a port
    // back after it went away.
    Station(const FirmwareImage& image, StationSetup setup, StationLog* log,
            StationForwarding* forwarding, StationScreen& screen, PortOpener opener);

    // Logs a record of an unknown outcome for every unit serial an earlier run reserved and
    // never logged (one the log holds already is only marked logged). False when the station
    // cannot start: `error` says why.
    bool LogUnlogged(std::string* error);

    // A port opened at the start; ports come in the order of the command line.
    void AddPort(const std::string& portArg, OpenedPort opened);

    // Serves every port until the station ends. The signal that ended it, 0 when it ended by
    // itself (all boards done, or a record lost), -1 when the loop failed; `error` then says
    // why, as it does for a record that could not be written.
    int Run(StopSource* stops, std::string* error);
    // Cuts off the boards under way (`request`, a stop Run returned, names why), closes every
    // port, shows the last picture and the summary.
    void Finish(int request);

    // A board's record could not be written to the log or to standard output, or the unit
    // serials' state could not be saved.
    bool RecordLost() const { return recordLost_ || serialsBroken_; }
    // The station ended because the unit serials ran out: no further board could start.
    bool SerialsRanOut() const { return serialsRanOut_; }
    int Failed() const { return failed_; }

    void Show(TimePoint now) override;
    bool AfterTurn(TimePoint now, const std::vector<std::size_t>& served,
                   std::vector<std::size_t>* changed) override;
    TimePoint NextDeadline() const override;
    bool MayStartBoard() override;

private:
    struct Tally {
        int boards = 0;
        int confirmed = 0;
        int failed = 0;
        int notLogged = 0;
        std::optional<LastBoard> last;
    };
    struct Entry {
        std::unique_ptr<StationPort> port;
        Tally tally;
    };

    void Record(Entry& entry, const BoardEnd& end, const std::string& cutOffReason);
    void TakeSerial(const BoardEnd& end, BoardRecord* record);
    void SettleSerial(const BoardRecord& record, bool logged);
    void StopForSerials(const std::string& error);
    bool Keep(const BoardRecord& record);
    bool KeepLine(const std::string& line);
    StampMaker StampsOf(size_t index);
    std::string UnknownRecord(size_t index, const std::string& recordId, uint64_t number) const;
    std::string SerialDigest(uint64_t number) const;
    int AwaitingSerials() const;
    bool SerialsUsedUp() const;
    int Ended() const;  // boards with an outcome, logged or not
    BoardRecord RecordOf(const Entry& entry, const BoardEnd& end) const;
    void TellNews(Entry& entry);
    void LookAfter(std::size_t index, TimePoint now);
    void ReadDeadline(std::size_t index);
    void RetireAll(std::vector<std::size_t>* changed);
    bool AllStarted() const;  // every board --boards asks for has started
    bool Enough() const;      // every one of them has an outcome
    StationRow RowOf(const Entry& entry, TimePoint now) const;
    StationView View(TimePoint now) const;

    const FirmwareImage& image_;
    StationSetup setup_;
    StationLog* log_;
    StationForwarding* forwarding_;
    StationScreen& screen_;
    PortOpener opener_;
    const StopSource* stops_ = nullptr;
    std::vector<Entry> entries_;
    // The ports' own next deadlines, so that a turn looks only at the ports served or due.
    std::set<std::pair<TimePoint, std::size_t>> due_;
    std::vector<TimePoint> dueOf_;     // by port
    std::vector<std::size_t> acting_;  // this turn's ports, served or due
    bool retired_ = false;             // every port told that the station needs no more boards
    TimePoint started_ = Clock::now();
    int underWay_ = 0;  // boards the gate let start that have no outcome yet
    int confirmed_ = 0;
    int failed_ = 0;
    int notLogged_ = 0;
    bool recordLost_ = false;
    bool serialsBroken_ = false;  // the unit serials' state could not be saved
    bool serialsRanOut_ = false;
    std::string error_;
};

}  // namespace cli

#endif
