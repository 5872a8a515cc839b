// SPDX-License-Identifier: MIT
// The face's trace channel. Behind the Win32 face, a call that meets an argument it does not
// support goes on as well as it can and says so here, in one line on standard error:
//   fixme:win32:GetWindowLongPtrA nIndex -16 is not supported, returning 0
// once for each call and what it met, and only when the environment asks for the channel
// (KORVANE_TRACE=fixme; the variable is a comma-separated list of channels). Without it nothing
// is written. The test command runs with the channel on and fails on any such line, so the
// tests show that the program keeps to what the face really does.
#ifndef KORVANE_PLATFORM_WIN32_TRACE_TRACE_H
#define KORVANE_PLATFORM_WIN32_TRACE_TRACE_H

#include <string>

namespace win32 {

// Whether KORVANE_TRACE asks for the fixme channel; read afresh on every call.
bool FixmeTraceOn();

// `function` is the Win32 call, `detail` what it does not support and what it does instead.
// The line goes out the first time this pair is met, later ones are dropped; any thread.
void TraceFixme(const char* function, const std::string& detail);

// A number as a detail shows flags and message numbers: "0x0401".
std::string TraceHex(unsigned long long value, int digits = 4);

}  // namespace win32

#endif
