// SPDX-License-Identifier: MIT
// The file calls of the unit serial state that differ between the systems
// (StateFileCallsPosix.cpp, StateFileCallsWindows.cpp).
#ifndef KORVANE_CLI_SERIALS_STATEFILECALLS_H
#define KORVANE_CLI_SERIALS_STATEFILECALLS_H

#include <cstdint>
#include <string>

namespace cli {

// A lock held on a file beside the state while a station uses it; -1 for none.
using StateLock = intptr_t;

// Takes the lock on `path` (made when missing): flock on Linux, an open that shares nothing on
// Windows. -1 with `busy` set when another program holds it, or with `error` when it cannot be
// made.
StateLock TakeStateLock(const std::string& path, bool* busy, std::string* error);
void ReleaseStateLock(StateLock lock);

// The whole file; false with `missing` set when there is none, or with `error`.
bool ReadStateFile(const std::string& path, std::string* text, bool* missing, std::string* error);

// Puts `text` in place of the file, whole or not at all: written to `path`.new, saved to the
// disk, renamed over `path`, and the folder saved as well. False with `error` when any step
// fails; the file then holds what it held.
bool ReplaceStateFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace cli

#endif
