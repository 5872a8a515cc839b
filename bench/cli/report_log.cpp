// SPDX-License-Identifier: MIT
#include "bench/cli/report_log.h"

#include <cstdio>
#include <ctime>

namespace bench {
namespace {

// Writes a made-up station log, one JSON object to a line, each worked out from its index i and
// the board count alone. Nothing is drawn at random, so the same count gives the same records on
// every run. Boards are dealt to the fixtures in turn and outcomes come from remainders of i, so
// changing one modulus also shifts which fixtures fail.
constexpr int kFixtures = 16;
constexpr long long kShiftStart = 1741075200;  // 2025-03-04T08:00:00Z
constexpr double kDaySeconds = 86400;

const char* const kReasons[] = {
    "the device refused the block: at block 13 of 40",
    "the device echoed a wrong block sum: at block 31 of 40, echo 0x01 for 0x00",
    "no answer for 10 s: at block 22 of 40",
    "the line hung up: at block 5 of 40",
};

}  // namespace

bool WriteReportLog(const std::string& path, long boards) {
    FILE* log = std::fopen(path.c_str(), "w");
    if (!log)
        return false;
    for (long i = 0; i < boards; ++i) {
        const int fixture = static_cast<int>(i % kFixtures);
        // Spreads the records evenly over 24 hours: of 100000 boards, i = 50000 falls 43200 s
        // after the start, at 20:00:00.
        const long long at = kShiftStart + static_cast<long long>(kDaySeconds * i / boards);
        const time_t whole = static_cast<time_t>(at);
        tm parts{};
        gmtime_r(&whole, &parts);
        char time[40];
        std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S", &parts);
        const bool unknown = i % 500 == 499;
        // i % 20 == 7 leaves 3 on division by 4, so it reaches just fixtures 3, 7, 11 and 15; the
        // second test fails one board in nine on fixture 5, first at i = 117.
        const bool failed = !unknown && (i % 20 == 7 || (fixture == 5 && i % 9 == 0));
        const char* outcome = unknown ? "unknown" : failed ? "failed" : "confirmed";
        char reason[160] = "null";
        if (unknown)
            std::snprintf(reason, sizeof reason,
                          "\"the station stopped before this board's outcome was recorded\"");
        else if (failed)
            std::snprintf(reason, sizeof reason, "\"%s\"", kReasons[(i / 20) % 4]);
        // Port names repeat between the two stations: i = 25 is fixture 9, /dev/ttyUSB1 on line-2
        // with adapter A09, and its board 2.
        std::fprintf(
            log,
            "{\"time\":\"%s.%03ldZ\",\"port\":\"/dev/ttyUSB%d\",\"device\":\"/dev/ttyUSB%d\","
            "\"adapter\":\"A%02d\",\"board\":%ld,\"outcome\":\"%s\",\"blocks_confirmed\":%d,"
            "\"seconds\":%.3f,\"reason\":%s,\"image\":\"fw.hex\",\"image_sha256\":\"%064lx\","
            "\"record_id\":\"%08lx-0000-4000-8000-%012lx\",\"order\":\"1234\",\"operator\":null,"
            "\"station\":\"line-%d\",\"korvane_version\":\"1.0.0\",\"unit_serial\":%ld,"
            "\"firmware_sha256\":\"%064x\"}\n",
            time, i % 1000, fixture % 8, fixture % 8, fixture, i / kFixtures + 1, outcome,
            failed ? 13 : 40, 3.1 + 0.01 * static_cast<double>(i % 37), reason,
            static_cast<unsigned long>(i), static_cast<unsigned long>(i),
            static_cast<unsigned long>(i), fixture / 8 + 1, 100000 + i, 7);
    }
    // fclose writes out what is still buffered, so a full disk may show only here.
    return std::fclose(log) == 0;
}

}  // namespace bench
