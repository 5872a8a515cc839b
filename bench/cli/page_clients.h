// SPDX-License-Identifier: MIT
// Screens on the floor following a station's live page: clients that connect to its event
// stream as soon as the page is there and read everything it sends until the station ends.
#ifndef KORVANE_BENCH_CLI_PAGE_CLIENTS_H
#define KORVANE_BENCH_CLI_PAGE_CLIENTS_H

#include <atomic>
#include <thread>
#include <vector>

namespace bench {

// A TCP port of 127.0.0.1 that nobody listens on just now, for the station's page.
int FreeTcpPort();

class PageClients {
public:
    // `count` clients of the page on `port`, on a thread of their own.
    PageClients(int port, int count);
    ~PageClients() { Finish(); }

    // Waits for every stream to end (the station ended) or gives up on them.
    void Finish();

    int Connected() const { return connected_; }
    long States() const { return states_; }  // the states they received, all together

private:
    void Follow(int port, int count);

    std::atomic<bool> stop_{false};
    std::atomic<int> connected_{0};
    std::atomic<long> states_{0};
    std::thread thread_;
};

}  // namespace bench

#endif
