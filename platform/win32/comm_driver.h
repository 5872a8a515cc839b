// Terminal driver requests that need kernel headers of their own: the kernel's termios2 record
// clashes with the C library's termios, so these live apart from the rest of the port code.
#ifndef KORVANE_PLATFORM_WIN32_COMM_DRIVER_H
#define KORVANE_PLATFORM_WIN32_COMM_DRIVER_H

#include "platform/win32/api/windef.h"

namespace win32 {

// Sets input and output to `rate` bits per second through the arbitrary-rate interface, leaving
// the rest of the line format alone. False when the driver refuses the request.
bool SetArbitraryBaudRate(int fd, DWORD rate);

// The output rate the kernel holds for the line, whichever way it was set.
bool ReadBaudRate(int fd, DWORD* rate);

// Asks the driver to hand received bytes on at once (USB adapters otherwise hold them for their
// latency timer). True only when this call switched it on; drivers that refuse are left alone.
bool EnableLowLatency(int fd);
void DisableLowLatency(int fd);

}  // namespace win32

#endif
