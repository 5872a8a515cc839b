// SPDX-License-Identifier: MIT
// The ports of `flash` before the first sync byte: every PORT argument resolved to its device,
// then opened with a run on it. Every front end of `flash` starts its boards so.
#ifndef KORVANE_CLI_FLASH_FLASHPORTS_H
#define KORVANE_CLI_FLASH_FLASHPORTS_H

#include <string>
#include <vector>

#include "cli/flash/FlashOptions.h"
#include "cli/flash/FlashSerials.h"
#include "cli/image/FirmwareImage.h"
#include "cli/output/BoardRecord.h"
#include "cli/run/FlashLoop.h"

namespace cli {

// A session per PORT argument, in their order. An argument that cannot mean any port, or the
// same port twice, is bad usage: false with `error` in the tool's words. One that names no
// adapter, or several, only keeps its own board from being flashed. `warnings` gets what is
// worth telling but stops nothing.
bool ResolveFlashPorts(const FlashOptions& options, std::vector<PortSession>* sessions,
                       std::vector<std::string>* warnings, std::string* error);

// Opens every resolved port, with a run of `image` on it; a port that cannot be opened keeps
// the reason in its report. With `serials`, each board's run gets its unit serial's stamp.
void OpenFlashPorts(const FirmwareImage& image, const FlashOptions& options,
                    std::vector<PortSession>* sessions, FlashSerials* serials = nullptr);

// Each port's record facts: who, what and where, the bytes its board was sent, a new id each.
// False with `error` when the system gives no random bytes for the ids.
bool RecordFactsOf(const FlashOptions& options, const FirmwareImage& image, size_t ports,
                   std::vector<RecordFacts>* all, std::string* error);

}  // namespace cli

#endif
