// SPDX-License-Identifier: MIT
// The host's end of the simulator's pseudo-terminal as a port for in-process flash runs.
#ifndef KORVANE_TESTS_CLI_LINK_PTY_LINK_H
#define KORVANE_TESTS_CLI_LINK_PTY_LINK_H

#include <memory>
#include <string>

#include "cli/link/PortLink.h"

namespace clitest {

class PtyLink : public cli::PortLink {
public:
    static std::unique_ptr<PtyLink> Open(const std::string& path, std::string* error);
    ~PtyLink() override;

    cli::WaitTarget Waitable() const override {
        cli::WaitTarget target;
        target.fd = fd_;
        return target;
    }
    cli::IoResult Read(uint8_t* buffer, size_t capacity) override;
    cli::IoResult Write(const uint8_t* data, size_t count) override;
    bool SetModemLine(cli::ModemLine line, bool asserted, std::string* error) override;
    bool ReadModemInputs(cli::ModemInputs* inputs, std::string* error) override;
    bool LowLatency() const override { return false; }

private:
    explicit PtyLink(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace clitest

#endif
