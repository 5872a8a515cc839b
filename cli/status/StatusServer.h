// SPDX-License-Identifier: MIT
// The live page over HTTP: the page at /, the state as JSON at /status.json, and the same
// state as a stream of server-sent events at /events, one event each time it changes; when the
// page itself changed, the whole new page goes first, as an event named `page`.
//
// It serves from threads of its own, one a client, enough for a floor's worth of screens.
// The owner hands it a snapshot and never waits on a client: a client that reads slowly, never
// reads or went away holds up only its own thread, and is let go once a write has waited for
// it too long. Read-only: GET and HEAD alone; any other method is refused.
#ifndef KORVANE_CLI_STATUS_STATUSSERVER_H
#define KORVANE_CLI_STATUS_STATUSSERVER_H

#include <functional>
#include <memory>
#include <string>

#include "cli/status/StatusAddress.h"

namespace cli {

struct StatusSnapshot {
    std::string json;  // compact: one line, as an event's data must be
    // The page, made on a server thread the first time a client needs it, once for each
    // `pageVersion`: a snapshot of the same version as the last one serves the page made then.
    std::function<std::string()> page;
    unsigned long pageVersion = 0;
};

class StatusServer {
public:
    // Listens at once, so that an address it cannot have is known before anything else
    // starts; null with the reason in `error` then. Serves once Start is called.
    static std::unique_ptr<StatusServer> Listen(const StatusAddress& address, std::string* error);
    // Lets every client go and waits for the threads.
    ~StatusServer();

    void Start();
    // "http://127.0.0.1:8080/", with the port it got for port 0.
    std::string Url() const;

    // What clients see from now on; the call takes a lock only for a pointer's exchange.
    void Publish(std::shared_ptr<const StatusSnapshot> snapshot);

    struct Impl;

private:
    explicit StatusServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace cli

#endif
