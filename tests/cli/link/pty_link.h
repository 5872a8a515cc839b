// SPDX-License-Identifier: MIT
// The host's end of the simulator's pseudo-terminal as a port for in-process flash runs.
#ifndef KORVANE_TESTS_CLI_LINK_PTY_LINK_H
#define KORVANE_TESTS_CLI_LINK_PTY_LINK_H

#include <memory>
#include <string>

#include "cli/link/PortLink.h"

namespace clitest {

// Carries a flash run over a pseudo-terminal opened by path. Open is the only way to get one: it
// returns a link that owns its descriptor until destruction, or null with `error` filled in.
// Waitable exposes that descriptor for waiting, while Read and Write return at once, even when no
// bytes can move.
class PtyLink : public cli::PortLink {
public:
    static std::unique_ptr<PtyLink> Open(const std::string& path, std::string* error);
    ~PtyLink() override;

    serial_line::WaitPoint Waitable() const override {
        serial_line::WaitPoint point;
        point.descriptor = fd_;
        return point;
    }
    serial_line::Status Read(uint8_t* buffer, size_t capacity, size_t* got) override;
    serial_line::Status Write(const uint8_t* data, size_t count, size_t* sent) override;
    serial_line::Status SetModemLine(cli::ModemLine line, bool raised) override;
    serial_line::Status ReadModemInputs(serial_line::ModemStatus* inputs) override;
    bool LowLatency() const override { return false; }

private:
    explicit PtyLink(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace clitest

#endif
