// SPDX-License-Identifier: MIT
// What a station needs before its first board, on the command line's terms: every port opened
// (or none), the opener that takes a port back once it is there again, and the image file's
// identity for a log that must not be it. Every front end of the station starts it so.
#ifndef KORVANE_CLI_STATION_STATIONPORTS_H
#define KORVANE_CLI_STATION_STATIONPORTS_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/station/LogFile.h"
#include "cli/station/StationLog.h"
#include "cli/station/StationOptions.h"
#include "cli/station/StationPort.h"

namespace cli {

// The log at `path` opened for appending (`image`: the image file's identity, when known); null
// with `error` in the tool's words, the station then not to start.
std::unique_ptr<StationLog> OpenStationLog(const std::string& path,
                                           const std::optional<FileIdentity>& image,
                                           std::string* error);

// Opens every port of `options`, in their order, or none: a station that starts short of a port
// would flash fewer boards than the line expects without anyone noticing. -1 when all are open;
// else the exit status (bad usage, or a port that cannot be opened) with `error` in the tool's
// words. `warnings` gets what is worth telling but stops nothing.
int OpenStationPorts(const StationOptions& options, std::vector<OpenedPort>* opened,
                     std::vector<std::string>* warnings, std::string* error);

// Takes a port back, by its PORT argument, with the needs of `options`.
PortOpener StationReopener(const StationOptions& options);

// The image file as it was read: standard input may be the file too
// (`station - --log fw.bin < fw.bin`).
std::optional<FileIdentity> ImageIdentity(const std::string& image);

}  // namespace cli

#endif
