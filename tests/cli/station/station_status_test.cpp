// SPDX-License-Identifier: MIT
// The station's live page, as clients on the floor meet it: a station on simulated fixtures
// with --status-page, its page and its state read over plain sockets while the line runs, a
// hundred clients at once beside one that never reads and one that goes away mid-stream, the
// methods that would change something refused, and an address it cannot have refused before
// any port or log is touched.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "tests/cli/cli_process.h"
#include "tools/devsim/simulator.h"

namespace {

using namespace std::chrono_literals;
using clitest::CliProcess;
using clitest::CliResult;
using nlohmann::json;

// A client over a plain socket: what a browser sends, and what a misbehaving client does.
class PageClient {
public:
    // `receiveBuffer` small makes a client that never reads fill up soon.
    explicit PageClient(int port, int receiveBuffer = 0) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        if (receiveBuffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~PageClient() { close(fd_); }

    bool Connected() const { return connected_; }

    bool Ask(const std::string& method, const std::string& path) {
        const std::string request =
            method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
        return send(fd_, request.data(), request.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(request.size());
    }

    // Reads until `done` holds of what came so far, the server closes, or the time is up.
    bool ReadUntil(const std::function<bool(const std::string&)>& done,
                   std::chrono::milliseconds timeout = 20s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done(received_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd in{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char chunk[4096];
            const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0)
                return done(received_);
            received_.append(chunk, static_cast<size_t>(got));
        }
        return true;
    }

    // The whole answer of a request sent with Ask.
    std::string Answer() {
        ReadUntil([](const std::string&) { return false; });
        return received_;
    }

    // Gone without a goodbye: the connection reset, as when the client's machine goes away.
    void Vanish() {
        const linger abrupt{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        close(fd_);
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
    }

    const std::string& Received() const { return received_; }

private:
    int fd_;
    bool connected_ = false;
    std::string received_;
};

// The states of a stream, one an event; the events that carry a new page are left out.
std::vector<json> Events(const std::string& stream) {
    std::vector<json> events;
    const size_t body = stream.find("\r\n\r\n");
    for (size_t at = body; at != std::string::npos;) {
        const size_t end = stream.find("\n\n", at + 1);
        if (end == std::string::npos)
            break;
        const std::string event = stream.substr(at, end - at);
        const size_t data = event.find("\ndata: ");
        if (event.find("\nevent: page") == std::string::npos && data != std::string::npos)
            events.push_back(json::parse(event.substr(data + 7)));
        at = end + 1;
    }
    return events;
}

// The pages a stream carried, each as one text.
std::vector<std::string> Pages(const std::string& stream) {
    std::vector<std::string> pages;
    for (size_t at = stream.find("\nevent: page\n"); at != std::string::npos;
         at = stream.find("\nevent: page\n", at + 1)) {
        std::string page;
        const size_t end = stream.find("\n\n", at + 1);
        for (size_t line = stream.find("\ndata: ", at); line < end;
             line = stream.find("\ndata: ", line + 1))
            page += stream.substr(line + 7, stream.find('\n', line + 1) - line - 7) + "\n";
        pages.push_back(page);
    }
    return pages;
}

int BoardsOf(const json& state) {
    return state["confirmed"].get<int>() + state["failed"].get<int>() +
           state["not_logged"].get<int>();
}

// Whether the stream so far holds a state with `boards` boards ended.
std::function<bool(const std::string&)> HasBoards(int boards) {
    return [boards](const std::string& stream) {
        for (const json& state : Events(stream)) {
            if (BoardsOf(state) >= boards)
                return true;
        }
        return false;
    };
}

// A port the test holds, listening, so that nobody else can.
class HeldPort {
public:
    HeldPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
        listen(fd_, 1);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort() { close(fd_); }
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

class StationStatusTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-status-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        image_ = dir_ + "/fw.bin";
        std::ofstream(image_, std::ios::binary) << std::string(2000, '\x5a');
    }

    void TearDown() override {
        for (auto& sim : sims_)
            sim->Stop();
        if (std::system(("rm -rf '" + dir_ + "'").c_str()) != 0)
            ADD_FAILURE() << "could not remove " << dir_;
    }

    // A fixture of `boards` boards at the line's real rate, so that each takes a few seconds.
    std::string Fixture(const std::string& name, int boards, std::set<int> wrongSumBoards = {}) {
        devsim::Options options;
        options.boards = boards;
        options.gap = 100ms;
        options.pace_baud = 115200;
        options.link = dir_ + "/" + name;
        if (!wrongSumBoards.empty()) {
            options.wrong_sum_blocks.numbers = {5};
            options.misbehaving_boards.numbers = std::move(wrongSumBoards);
        }
        sims_.push_back(std::make_unique<devsim::Simulator>(std::move(options)));
        std::string error;
        EXPECT_TRUE(sims_.back()->Start(&error)) << error;
        return dir_ + "/" + name;
    }

    std::vector<std::string> Station(const std::vector<std::string>& ports,
                                     const std::vector<std::string>& more) const {
        return clitest::StationArgs(image_, ports, more);
    }

    // The port of the page, from the line the station greets with.
    static int PagePort(CliProcess& station) {
        static const std::regex url("live page is at http://127\\.0\\.0\\.1:([0-9]+)/");
        std::smatch found;
        std::string said;
        EXPECT_TRUE(clitest::WaitFor(
            [&] {
                said += station.OutputSoFar();
                return std::regex_search(said, found, url);
            },
            10s))
            << said;
        return found.empty() ? 0 : std::stoi(found[1].str());
    }

    std::string dir_;
    std::string image_;
    std::vector<std::unique_ptr<devsim::Simulator>> sims_;
};

// The page, its JSON view and its stream while the line runs: each fixture as its terminal row
// says it, the last state (every board ended) sent to a client before the station ends, and
// every method but GET and HEAD refused without changing anything.
TEST_F(StationStatusTest, ThePageFollowsTheLineAndRefusesAllButReading) {
    const std::string a = Fixture("a", 3);
    const std::string b = Fixture("b", 3, {2});
    CliProcess station(Station({a, b}, {"--boards", "6", "--status-page", "0", "--json"}), false);
    const int port = PagePort(station);
    ASSERT_GT(port, 0);

    PageClient stream(port);
    ASSERT_TRUE(stream.Ask("GET", "/events"));

    PageClient page(port);
    ASSERT_TRUE(page.Ask("GET", "/"));
    const std::string html = page.Answer();
    EXPECT_NE(html.find("HTTP/1.1 200"), std::string::npos) << html;
    EXPECT_NE(html.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    EXPECT_NE(html.find("new EventSource('/events')"), std::string::npos);
    EXPECT_NE(html.find("<h1>Line report</h1>"), std::string::npos) << html;

    PageClient view(port);
    ASSERT_TRUE(view.Ask("GET", "/status.json"));
    const std::string answer = view.Answer();
    const json state = json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
    ASSERT_EQ(state["fixtures"].size(), 2u);
    EXPECT_EQ(state["fixtures"][0]["port"], a);
    EXPECT_EQ(state["fixtures"][1]["port"], b);
    EXPECT_EQ(state["boards_wanted"], 6);
    EXPECT_EQ(state["image"], image_);
    EXPECT_EQ(state["running"], true);

    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        for (const char* path : {"/", "/status.json", "/events"}) {
            PageClient client(port);
            ASSERT_TRUE(client.Ask(method, path));
            const std::string refused = client.Answer();
            EXPECT_NE(refused.find("HTTP/1.1 405"), std::string::npos) << method << " " << path;
            EXPECT_NE(refused.find("Allow: GET, HEAD"), std::string::npos) << refused;
        }
    }
    PageClient nowhere(port);
    ASSERT_TRUE(nowhere.Ask("GET", "/nothing"));
    EXPECT_NE(nowhere.Answer().find("HTTP/1.1 404"), std::string::npos);

    EXPECT_TRUE(stream.ReadUntil(HasBoards(6))) << stream.Received();
    const CliResult result = station.Wait(60s);
    EXPECT_EQ(result.exitCode, 6) << result.err;
    EXPECT_NE(stream.Received().find("Content-Type: text/event-stream"), std::string::npos);

    // The last state is the station's end as its summary gives it.
    const json last = Events(stream.Received()).back();
    EXPECT_EQ(last["confirmed"], 5);
    EXPECT_EQ(last["failed"], 1);
    EXPECT_EQ(last["running"], false);
    EXPECT_NE(result.err.find(last["totals"].get<std::string>()), std::string::npos)
        << last["totals"] << "\n"
        << result.err;
    const json& failing = last["fixtures"][1];
    EXPECT_EQ(failing["confirmed"], 2);
    EXPECT_EQ(failing["failed"], 1);
    EXPECT_EQ(failing["last"]["outcome"], "confirmed");
    // Every state on the way had both fixtures, each in a word of the terminal's.
    const std::set<std::string> words = {"FLASHING", "WAITING",    "CONFIRMED", "FAILED",
                                         "DONE",     "NOT LOGGED", "UNPLUGGED"};
    bool sawFailed = false;
    for (const json& each : Events(stream.Received())) {
        ASSERT_EQ(each["fixtures"].size(), 2u);
        for (const json& fixture : each["fixtures"]) {
            EXPECT_TRUE(words.count(fixture["state"].get<std::string>())) << fixture;
            sawFailed |= fixture["state"] == "FAILED";
        }
    }
    EXPECT_TRUE(sawFailed) << "the failed board was on the page until the next one ended";

    // The report on the page, last sent with the last board: the log's six boards.
    const std::vector<std::string> pages = Pages(stream.Received());
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.back().find("<dd data-figure=\"boards\">6</dd>"), std::string::npos)
        << pages.back();
    EXPECT_NE(pages.back().find("<dd data-figure=\"failed\">1</dd>"), std::string::npos);
}

// A hundred screens follow the line at once, beside a client that never reads what it asked
// for and one that goes away in the middle of its stream: every board still ends as on a line
// with no page, and each of the hundred sees the last of them. The clients come while the
// fixture is unplugged after its first board, so that all of them are there when the line
// goes on.
TEST_F(StationStatusTest, AHundredClientsAndBadOnesDoNotHoldUpTheLine) {
    const std::string a = Fixture("a", 1);
    CliProcess station(Station({a}, {"--boards", "7", "--status-page", "0"}), false);
    const int port = PagePort(station);
    ASSERT_GT(port, 0);
    PageClient first(port);
    ASSERT_TRUE(first.Ask("GET", "/events"));
    ASSERT_TRUE(first.ReadUntil(HasBoards(1))) << first.Received();
    sims_.front()->Stop();

    PageClient neverReads(port, 1024);
    ASSERT_TRUE(neverReads.Ask("GET", "/events"));
    PageClient vanishes(port);
    ASSERT_TRUE(vanishes.Ask("GET", "/events"));
    std::vector<std::unique_ptr<PageClient>> screens;
    for (int i = 0; i < 100; ++i) {
        screens.push_back(std::make_unique<PageClient>(port));
        ASSERT_TRUE(screens.back()->Connected()) << "client " << i;
        ASSERT_TRUE(screens.back()->Ask("GET", "/events"));
    }
    for (size_t i = 0; i < screens.size(); ++i)
        EXPECT_TRUE(screens[i]->ReadUntil(HasBoards(1))) << "client " << i << " has no state";

    Fixture("a", 6);
    ASSERT_TRUE(vanishes.ReadUntil(HasBoards(2))) << vanishes.Received();
    vanishes.Vanish();
    const CliResult result = station.Wait(60s);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("7 of 7 boards: 7 confirmed, 0 failed"), std::string::npos)
        << result.err;
    for (size_t i = 0; i < screens.size(); ++i)
        EXPECT_TRUE(screens[i]->ReadUntil(HasBoards(7))) << "client " << i;
}

// An address the page cannot have stops the station before anything else: no log is made,
// not a byte goes to a port (a port that is not there would otherwise end it with 4), and
// text that names no address is a mistake of the command line.
TEST_F(StationStatusTest, AnAddressItCannotHaveStopsTheStationFirst) {
    const HeldPort held;
    const std::string busy = std::to_string(held.Port());
    const std::string log = dir_ + "/station.log";
    const struct {
        std::string address;
        int exitCode;
        std::string says;
    } cases[] = {
        {busy, 1, "cannot listen on 127.0.0.1:" + busy + ": Address already in use"},
        {"127.0.0.1:" + busy, 1, "Address already in use"},
        {"192.0.2.1:8080", 1, "cannot listen on 192.0.2.1:8080: Cannot assign requested"},
        {"no-such-host.invalid:8080", 1, "cannot find the host no-such-host.invalid"},
        {"eighty", 2, "--status-page takes [HOST:]TCPPORT"},
        {"65536", 2, "not '65536'"},
        {"host:", 2, "not 'host:'"},
        {":8080", 2, "not ':8080'"},
        {"::1:8080", 2, "an IPv6 host in brackets"},
        {"[::1:8080", 2, "not '[::1:8080'"},
    };
    for (const auto& c : cases) {
        const CliResult result = clitest::RunCli(
            Station({dir_ + "/no-such-port"}, {"--status-page", c.address, "--log", log}));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.address << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.address << "\n" << result.err;
        EXPECT_NE(result.err.find("the station does not start"), std::string::npos) << result.err;
    }
    EXPECT_NE(access(log.c_str(), F_OK), 0) << "no log was made";
}

}  // namespace
