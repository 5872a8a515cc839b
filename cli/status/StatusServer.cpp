// SPDX-License-Identifier: MIT
#include "cli/status/StatusServer.h"

#include <httplib.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace cli {

namespace {

// A thread for each client: a stream holds its thread while the client stays. Enough for a
// hundred screens on the floor and the page loads beside them.
constexpr size_t kClientThreads = 128;
// Connections the system holds for the server before it takes them: a floor's worth of screens
// that all connect at once (the library listens with a queue of five, and a connection beyond
// the queue is retried only a second later).
constexpr int kConnectionQueue = 128;
// A client that sends nothing, or takes in nothing, for this long is let go.
constexpr std::chrono::seconds kClientPatience{2};
// A stream says it is alive this often when nothing changes, so that a client that went away
// is noticed and its thread freed.
constexpr std::chrono::seconds kHeartbeat{1};

// A snapshot and its page, made once for all the clients that ask.
struct Published {
    std::shared_ptr<const StatusSnapshot> snapshot;
    std::shared_ptr<std::once_flag> made = std::make_shared<std::once_flag>();
    std::shared_ptr<std::string> page = std::make_shared<std::string>();

    const std::string& Page() const {
        std::call_once(*made, [this] { *page = snapshot->page(); });
        return *page;
    }
};
using Snapshot = std::shared_ptr<const Published>;

// `text` as the data lines of one event: each line of its own, as the stream's format wants.
std::string EventData(const std::string& text) {
    std::string data;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        data += "data: " + text.substr(start, end - start) + "\n";
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return data;
}

void NoStore(httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
}

// Why `host` cannot be listened on before any socket is made: a name that does not resolve.
bool Resolves(const std::string& host, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    if (status != 0)
        *error = "cannot find the host " + host + ": " + gai_strerror(status);
    return status == 0;
}

}  // namespace

struct StatusServer::Impl {
    httplib::Server server;
    StatusAddress address;
    std::thread thread;
    std::atomic<bool> listenEnded{false};

    std::mutex mutex;
    std::condition_variable news;
    Snapshot snapshot;
    unsigned long version = 0;
    bool stopping = false;
    int streams = 0;  // open streams, each ended cleanly before the server stops
    std::condition_variable streamEnded;

    Snapshot Current() {
        std::lock_guard<std::mutex> lock(mutex);
        return snapshot;
    }

    // The snapshot after `seen`, waiting up to a heartbeat for it; null when none came.
    Snapshot Next(unsigned long* seen, bool* stop) {
        std::unique_lock<std::mutex> lock(mutex);
        news.wait_for(lock, kHeartbeat, [&] { return stopping || version != *seen; });
        *stop = stopping;
        if (version == *seen || !snapshot)
            return nullptr;
        *seen = version;
        return snapshot;
    }

    void Route();
    void ServeEvents(httplib::Response& response);
};

void StatusServer::Impl::Route() {
    server.set_pre_routing_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            if (request.method == "GET" || request.method == "HEAD")
                return httplib::Server::HandlerResponse::Unhandled;
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
            response.set_content("the status page is read-only\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });
    server.Get("/", [this](const httplib::Request&, httplib::Response& response) {
        NoStore(response);
        if (const Snapshot now = Current())
            response.set_content(now->Page(), "text/html; charset=utf-8");
        else
            response.status = 503;
    });
    server.Get("/status.json", [this](const httplib::Request&, httplib::Response& response) {
        NoStore(response);
        if (const Snapshot now = Current())
            response.set_content(now->snapshot->json + "\n", "application/json");
        else
            response.status = 503;
    });
    server.Get("/events", [this](const httplib::Request&, httplib::Response& response) {
        ServeEvents(response);
    });
}

// The stream: the state at once, then each change, and a comment line when nothing changed.
// A write that fails (the client went away, or took nothing in for too long) ends it. When the
// server stops, the last state still goes out before the stream ends.
void StatusServer::Impl::ServeEvents(httplib::Response& response) {
    NoStore(response);
    auto seen = std::make_shared<unsigned long>(0);
    auto pageSent = std::make_shared<std::optional<unsigned long>>();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++streams;
    }
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, seen, pageSent](size_t offset, httplib::DataSink& sink) {
            std::string event = offset == 0 ? "retry: 1000\n\n" : "";
            bool stop = false;
            if (const Snapshot next = Next(seen.get(), &stop)) {
                // A client that loaded the page just now gets it once more: cheaper than
                // telling which version it has.
                if (*pageSent != next->snapshot->pageVersion) {
                    event += "event: page\n" + EventData(next->Page()) + "\n";
                    *pageSent = next->snapshot->pageVersion;
                }
                event += "data: " + next->snapshot->json + "\n\n";
            } else if (stop) {
                sink.done();
                return true;
            } else if (event.empty())
                event = ":\n\n";
            return sink.write(event.data(), event.size());
        },
        [this](bool) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                --streams;
            }
            streamEnded.notify_all();
        });
}

std::unique_ptr<StatusServer> StatusServer::Listen(const StatusAddress& address,
                                                   std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->address = address;
    if (!Resolves(address.host, error))
        return nullptr;
    impl->server.new_task_queue = [] { return new httplib::ThreadPool(kClientThreads); };
    impl->server.set_read_timeout(kClientPatience);
    impl->server.set_write_timeout(kClientPatience);
    impl->server.set_keep_alive_timeout(kClientPatience.count());
    impl->Route();
    socket_t listening = INVALID_SOCKET;
    impl->server.set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    errno = 0;
    const bool bound = address.port == 0
                           ? (impl->address.port = impl->server.bind_to_any_port(address.host)) > 0
                           : impl->server.bind_to_port(address.host, address.port);
    if (!bound) {
        *error = "cannot listen on " + AddressText(address) +
                 (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return nullptr;
    }
    // Listening again on the socket the server listens on lengthens its queue.
    impl->server.set_socket_options(httplib::default_socket_options);
    if (listen(listening, kConnectionQueue) != 0) {
        *error = "cannot listen on " + AddressText(impl->address) + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<StatusServer>(new StatusServer(std::move(impl)));
}

StatusServer::StatusServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The streams end first, each with its last state and a proper end: a stream the server cut
// would be an error to the page. A client that takes nothing in is waited for no longer than
// a write waits for it.
StatusServer::~StatusServer() {
    {
        std::unique_lock<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
        impl_->news.notify_all();
        impl_->streamEnded.wait_for(lock, 2 * kClientPatience,
                                    [this] { return impl_->streams == 0; });
    }
    if (impl_->thread.joinable()) {
        // Stopping a server that is not yet serving would leave it serving for good.
        while (!impl_->server.is_running() && !impl_->listenEnded)
            std::this_thread::yield();
        impl_->server.stop();
        impl_->thread.join();
    }
}

void StatusServer::Start() {
    impl_->thread = std::thread([impl = impl_.get()] {
        impl->server.listen_after_bind();
        impl->listenEnded = true;
    });
}

std::string StatusServer::Url() const {
    return "http://" + AddressText(impl_->address) + "/";
}

void StatusServer::Publish(std::shared_ptr<const StatusSnapshot> snapshot) {
    auto published = std::make_shared<Published>();
    published->snapshot = std::move(snapshot);
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        const Snapshot& last = impl_->snapshot;
        if (last && last->snapshot->pageVersion == published->snapshot->pageVersion) {
            published->made = last->made;
            published->page = last->page;
        }
        impl_->snapshot = std::move(published);
        ++impl_->version;
    }
    impl_->news.notify_all();
}

}  // namespace cli
