// SPDX-License-Identifier: MIT
#include "bench/cli/page_clients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace bench {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A client on its stream, or -1 while the page is not there yet.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const std::string request = "GET /events HTTP/1.1\r\nHost: localhost\r\n\r\n";
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

// The states among what came: an event's data that is a JSON object (a page's lines are not).
long CountStates(const char* data, ssize_t size) {
    static const std::string kState = "\ndata: {";
    long states = 0;
    for (ssize_t i = 0; i + static_cast<ssize_t>(kState.size()) <= size; ++i)
        states += std::string(data + i, kState.size()) == kState;
    return states;
}

}  // namespace

int FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

PageClients::PageClients(int port, int count)
    : thread_([this, port, count] { Follow(port, count); }) {}

void PageClients::Finish() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

// Connects every client once the page is there, then reads all of them until each stream
// ends; the destructor's stop ends the wait for a page that never came.
void PageClients::Follow(int port, int count) {
    std::vector<pollfd> clients;
    while (static_cast<int>(clients.size()) < count && !stop_) {
        const int fd = Connect(port);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        clients.push_back({fd, POLLIN, 0});
        ++connected_;
    }
    size_t open = clients.size();
    while (open > 0) {
        if (poll(clients.data(), clients.size(), 100) == 0 && stop_)
            break;
        for (pollfd& client : clients) {
            if (client.fd < 0 || !(client.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char chunk[8192];
            const ssize_t got = recv(client.fd, chunk, sizeof chunk, 0);
            if (got > 0) {
                states_ += CountStates(chunk, got);
                continue;
            }
            close(client.fd);
            client.fd = -1;
            --open;
        }
    }
    for (const pollfd& client : clients) {
        if (client.fd >= 0)
            close(client.fd);
    }
}

}  // namespace bench
