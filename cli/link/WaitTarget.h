// SPDX-License-Identifier: MIT
// What the flash loop waits on for one port, or for the signals that end it.
#ifndef KORVANE_CLI_LINK_WAITTARGET_H
#define KORVANE_CLI_LINK_WAITTARGET_H

namespace cli {

// Linux: a descriptor, polled for input (and for room to write while a run has bytes to send).
// Windows: `input`, an event set while received bytes wait to be read and once the line has
// hung up, and `output`, an event set while the port takes more bytes; the signals have an
// input event only.
struct WaitTarget {
    int fd = -1;
    void* input = nullptr;
    void* output = nullptr;
};

}  // namespace cli

#endif
