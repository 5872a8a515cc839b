// SPDX-License-Identifier: MIT
// korvane-cli as a separate process against the simulated device on pseudo-terminals: every
// outcome with its exit status and output, --json read back, and Ctrl+C in each phase with the
// port's settings and locks checked afterwards.
#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "platform/serial_line/line.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/port_state.h"
#include "tools/devsim/simulator.h"

namespace {

using namespace std::chrono_literals;
using clitest::CliProcess;
using clitest::CliResult;
using clitest::DistinctSettings;
using clitest::LocksOf;
using clitest::RunCli;
using clitest::RunCliUnder;
using clitest::SettingsOf;

// Runs the command line tool as a child process and judges it from outside: by exit status, output
// and what the simulated device recorded. Each test gets a fresh folder with a 3000-byte image,
// starts devices with Device or silent ports with MutePort, and passes their paths to RunCli, or
// to CliProcess when it has to act while the tool runs. The fixture keeps devices and ports alive
// until the test ends. ExitStatusTest and InterruptTest run the same fixture over tables of cases.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-cli-test-XXXXXX";
        // mkdtemp writes the final name into the array, so the pattern cannot be a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // 3000 bytes fill 23 blocks of 128 and part of the next; a run still counts 40, because
        // the image goes out padded to the chip's 5120 bytes.
        image_ = WriteFile("image.bin", std::string(3000, '\x5A'));
    }

    void TearDown() override {
        for (auto& sim : sims_)
            sim->Stop();
        if (std::system(("rm -rf '" + dir_ + "'").c_str()) != 0)
            ADD_FAILURE() << "could not remove " << dir_;
    }

    std::string WriteFile(const std::string& name, const std::string& content) {
        const std::string path = dir_ + "/" + name;
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the tool is started. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    devsim::Simulator& Device(devsim::Options options = {}) {
        // Held by pointer, so that references given out earlier stay good as the vector grows.
        sims_.push_back(std::make_unique<devsim::Simulator>(std::move(options)));
        std::string error;
        EXPECT_TRUE(sims_.back()->Start(&error)) << error;
        return *sims_.back();
    }

    // A pty that nobody answers on: a board that is switched off.
    std::string MutePort() {
        std::string error;
        // The fixture keeps the line, since the port would vanish as soon as its pty is closed.
        mute_.push_back(devsim::Line::OpenPty(&error));
        EXPECT_TRUE(mute_.back()) << error;
        return mute_.back()->path();
    }

    std::string dir_;
    std::string image_;
    std::vector<std::unique_ptr<devsim::Simulator>> sims_;
    std::vector<std::unique_ptr<devsim::Line>> mute_;
};

TEST_F(ProgramTest, ConfirmedRunExitsZeroAndTheDeviceHoldsTheImage) {
    devsim::Options options;
    options.final_frame = false;
    options.expected_image = devsim::Bytes(3000, 0x5A);
    devsim::Simulator& sim = Device(options);
    const CliResult result = RunCli({"flash", image_, "--port", sim.PortPath()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.empty()) << "nothing but --json goes to standard output";
    EXPECT_NE(result.err.find("korvane-cli: switch the board on now"), std::string::npos);
    EXPECT_NE(result.err.find("korvane-cli: " + sim.PortPath() + ": confirmed 40/40 blocks in "),
              std::string::npos)
        << result.err;
    // The tool can be gone before the simulator has taken in the closing frame, so the report is
    // read only after the device is done.
    ASSERT_TRUE(sim.WaitForCompletion(5s));
    EXPECT_EQ(sim.Snapshot().ViolationCount(), 0u);
}

// An Intel HEX image with a gap and an extended address record reaches the device as the
// bytes it gives, the gap and the rest of the chip as zeros.
TEST_F(ProgramTest, HexImageReachesTheDeviceAsItsBytes) {
    // The image ends at 0x1000, so both the gap from 2 to 0x0FFF and everything after 0x1000 have
    // to arrive as zeros.
    devsim::Bytes expected(5120, 0x00);
    expected[0] = 0x11;
    expected[1] = 0x22;
    expected[0x1000] = 0x33;
    devsim::Options options;
    options.expected_image = expected;
    devsim::Simulator& sim = Device(options);
    // The type 04 record sets the upper half of the address to 0, so the byte of the record after
    // it stays at 0x1000.
    const std::string hex = WriteFile("fw.ihx",
                                      ":020000001122CB\r\n"
                                      ":020000040000FA\r\n"
                                      ":0110000033BC\r\n"
                                      ":00000001FF\r\n");
    const CliResult result = RunCli({"flash", hex, "--port", sim.PortPath()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_TRUE(sim.WaitForCompletion(5s));
    const devsim::Download download = sim.Snapshot().downloads.back();
    EXPECT_EQ(download.image, expected);
    EXPECT_TRUE(download.violations.empty());
}

// Other programs that have a port are looked for only on real devices, where a modem manager
// probes new ones: a pseudo-terminal is the simulator's, and is open at its other end anyway.
TEST_F(ProgramTest, APseudoTerminalIsNotSearchedForOtherPrograms) {
    devsim::Simulator& sim = Device();
    // This process plays the other program. O_CLOEXEC keeps the child from inheriting the
    // descriptor, and O_NOCTTY keeps the pty from becoming this process's controlling terminal.
    const int other = open(sim.PortPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    const CliResult result = RunCli({"flash", image_, "--port", sim.PortPath()});
    close(other);
    EXPECT_EQ(result.err.find("in use"), std::string::npos) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// A port that cannot do what the run asks is refused before the first sync byte: the chip
// sees nothing, and the exit status is the port's, not a failed run's.
TEST_F(ProgramTest, AResetLineThePortLacksIsRefusedBeforeAnySyncByte) {
    devsim::Simulator& sim = Device();
    const CliResult result = RunCli({"flash", image_, "-p", sim.PortPath(), "--reset", "dtr"});
    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_NE(result.err.find(sim.PortPath() +
                              ": cannot open: the reset line could not be switched: the device "
                              "has no modem control lines"),
              std::string::npos)
        << result.err;
    // Holds as well when the device recorded no download at all.
    for (const devsim::Download& download : sim.Snapshot().downloads)
        EXPECT_EQ(download.sync_count, 0);
}

// A pseudo-terminal of the test's own that stands for a port the tool must leave alone: what
// reached it is any open of its node and every byte written into it.
class Decoy {
public:
    Decoy() {
        std::string error;
        line_ = devsim::Line::OpenPty(&error);
        EXPECT_TRUE(line_) << error;
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (line_ && watch_ >= 0) {
            EXPECT_GE(inotify_add_watch(watch_, line_->path().c_str(), IN_OPEN), 0);
        }
    }
    ~Decoy() {
        if (watch_ >= 0)
            close(watch_);
    }

    const std::string& Path() const { return line_->path(); }

    // Whether its node was opened since it was made (the kernel folds repeated opens into one
    // event: this says whether, not how often).
    bool Opened() {
        char events[4096];
        for (ssize_t got; (got = read(watch_, events, sizeof events)) > 0;)
            opened_ = true;
        return opened_;
    }

    size_t BytesReceived() {
        uint8_t buffer[256];
        for (devsim::ReadResult got;
             (got = line_->Read(buffer, sizeof buffer)).status == devsim::ReadStatus::kData;)
            bytes_ += got.count;
        return bytes_;
    }

private:
    std::unique_ptr<devsim::Line> line_;
    int watch_ = -1;
    bool opened_ = false;
    size_t bytes_ = 0;
};

// A command run in a private mount namespace where each source is seen at its target
// (tests/support/private_mounts.sh); it ends with 77 where the namespace cannot be made.
std::vector<std::string> InPrivateMounts(
    const std::vector<std::pair<std::string, std::string>>& binds) {
    std::vector<std::string> wrapper = {"/bin/sh", KORVANE_PRIVATE_MOUNTS};
    for (const auto& [source, target] : binds)
        wrapper.insert(wrapper.end(), {"--bind", source, target});
    wrapper.push_back("--");
    return wrapper;
}

constexpr int kNoNamespace = 77;

// The kernel's console is a pseudo-terminal of the test's own, never the machine's console: in
// a private mount namespace the console's "active" file names it. It is refused by its path, a
// link to it and COMn, and reached by none of them. (/dev/console itself leads to the machine's
// console whatever is bound where: port_refusals_test.cpp looks at it without opening it.)
TEST_F(ProgramTest, TheKernelsConsoleIsRefusedWithoutForce) {
    Decoy console;
    const std::string device = console.Path();
    const std::vector<std::pair<std::string, std::string>> binds = {
        {WriteFile("active", "tty0 " + device.substr(std::strlen("/dev/")) + "\n"),
         "/sys/class/tty/console/active"}};
    const std::string link = dir_ + "/console-link";
    ASSERT_EQ(symlink(device.c_str(), link.c_str()), 0);
    setenv("KORVANE_COM1", device.c_str(), 1);
    const std::string refused = ": cannot open: the kernel's console is on this port";
    const struct {
        std::string port;
        std::string says;
    } cases[] = {
        {device, device + refused},
        {link, link + refused},
        {"COM1", "COM1" + refused},
    };
    for (const auto& c : cases) {
        // The wait bounds what a fault here would write into the stand-in.
        const CliResult result =
            RunCliUnder(InPrivateMounts(binds), {"flash", image_, "-p", c.port, "--wait", "0.2"});
        if (result.exitCode == kNoNamespace) {
            unsetenv("KORVANE_COM1");
            GTEST_SKIP() << result.err;
        }
        EXPECT_EQ(result.exitCode, 4) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    const CliResult listing = RunCliUnder(InPrivateMounts(binds), {"ports", "--json"});
    unsetenv("KORVANE_COM1");
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    bool listed = false;
    for (const nlohmann::json& port : nlohmann::json::parse(listing.out)) {
        if (port["com"] != "COM1")
            continue;
        listed = true;
        EXPECT_EQ(port["device"], device);
        EXPECT_EQ(port["console"], true);
    }
    EXPECT_TRUE(listed) << listing.out;
    EXPECT_FALSE(console.Opened());
    EXPECT_EQ(console.BytesReceived(), 0u);
}

// /dev/tty stands for the terminal of whichever program opens it, a serial console when the
// tool runs on one: it is refused, and nothing reaches the terminal behind it.
TEST_F(ProgramTest, DevTtyIsRefusedForTheTerminalItStandsFor) {
    Decoy terminal;
    // The tool's controlling terminal is the decoy, on its standard input.
    const std::vector<std::string> onTheDecoy = {
        "/bin/sh", "-c", "exec setsid --ctty \"$@\" < " + terminal.Path(), "sh"};
    const CliResult result =
        RunCliUnder(onTheDecoy, {"flash", image_, "-p", "/dev/tty", "--wait", "0.2"});
    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_NE(result.err.find("/dev/tty: cannot open: names no port of its own: name the device "
                              "it stands for (the controlling terminal of the program that opens "
                              "it, now " +
                              terminal.Path() + ")"),
              std::string::npos)
        << result.err;
    // The shell's redirect opens its node; the tool would reach it through /dev/tty.
    EXPECT_EQ(terminal.BytesReceived(), 0u);
}

// ports lists what COMn names, also when that is no port of the machine, as flash -p COMn
// opens it.
// A variable of no COM number is named where it may have been meant.
TEST_F(ProgramTest, PortsShowsWhatEachVariableNames) {
    const std::string mute = MutePort();
    setenv("KORVANE_COM1", mute.c_str(), 1);
    setenv("KORVANE_COM2", "/nonexistent/ttyUSB9", 1);
    setenv("KORVANE_COM01", "/nonexistent/ttyACM7", 1);
    const CliResult listing = RunCli({"ports", "--json"});
    const CliResult flash = RunCli({"flash", image_, "-p", "COM1", "--wait", "0.2"});
    const CliResult byPath = RunCli({"flash", image_, "-p", mute, "--wait", "0.2"});
    unsetenv("KORVANE_COM1");
    unsetenv("KORVANE_COM2");
    unsetenv("KORVANE_COM01");
    const std::string passedOver =
        "korvane-cli: KORVANE_COM01 is passed over: COM01 is no COM number (they run from COM1 "
        "to COM4096, without leading zeros)\n";
    EXPECT_NE(listing.err.find(passedOver), std::string::npos) << listing.err;
    EXPECT_NE(flash.err.find(passedOver), std::string::npos) << flash.err;
    EXPECT_EQ(byPath.err.find("KORVANE_COM01"), std::string::npos) << byPath.err;
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    std::map<std::string, nlohmann::json> byCom;
    for (const nlohmann::json& port : nlohmann::json::parse(listing.out)) {
        if (port["com"].is_string())
            byCom[port["com"]] = port;
    }
    ASSERT_EQ(byCom.count("COM1"), 1u) << listing.out;
    EXPECT_EQ(byCom["COM1"]["device"], mute);
    EXPECT_EQ(byCom["COM1"]["com_variable"], "KORVANE_COM1");
    EXPECT_EQ(byCom["COM1"]["listed"], false);
    EXPECT_EQ(byCom["COM1"]["present"], true);
    ASSERT_EQ(byCom.count("COM2"), 1u) << listing.out;
    EXPECT_EQ(byCom["COM2"]["present"], false);
    EXPECT_NE(flash.err.find("COM1: no greeting within"), std::string::npos) << flash.err;
}

// A port another user's process may not open gets the hint about the group only when that
// group could open it.
TEST_F(ProgramTest, TheGroupHintComesOnlyWhenTheGroupCouldOpenThePort) {
    const group* dialout = getgrnam("dialout");
    // Changing the port's owner and starting the tool as user 65534 both need root.
    if (geteuid() != 0 || dialout == nullptr)
        GTEST_SKIP() << "needs root and a dialout group to hand a port to another user";
    const std::string port = MutePort();
    // mkdtemp makes the folder for its owner alone, and the other user has to reach the image in
    // it.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(image_.c_str(), 0644), 0);
    // Without --clear-groups the child would keep this process's extra groups and might open the
    // port through one of them.
    const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                             "--clear-groups"};
    const std::string hint =
        "; add yourself to the dialout group (sudo usermod -aG dialout $USER) and log in again";
    // The hint is due only in the second row: in the first the port's group is not dialout, and in
    // the third dialout has no rights on the port (0600).
    const struct {
        gid_t group;
        mode_t mode;
        std::string hint;
    } cases[] = {{0, 0600, ""}, {dialout->gr_gid, 0660, hint}, {dialout->gr_gid, 0600, ""}};
    for (const auto& c : cases) {
        // The mode is printed in decimal: 0600 shows as 384, 0660 as 432.
        SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.mode));
        ASSERT_EQ(chown(port.c_str(), 0, c.group), 0);
        ASSERT_EQ(chmod(port.c_str(), c.mode), 0);
        const CliResult result = clitest::RunCliUnder(nobody, {"flash", image_, "-p", port});
        EXPECT_EQ(result.exitCode, 4) << result.err;
        // The newline right after the hint makes the rows without one fail if a hint is printed
        // all the same.
        EXPECT_NE(result.err.find(port + ": cannot open: permission denied (Permission denied)" +
                                  c.hint + "\n"),
                  std::string::npos)
            << result.err;
    }
}

// Declared ahead because ExitCase takes the fixture as an argument while the fixture takes
// ExitCase as its parameter.
class ExitStatusTest;

struct ExitCase {
    const char* what;
    // A function and not a list: the table is built before any test runs, when there is no folder,
    // device or port to name yet.
    std::function<std::vector<std::string>(ExitStatusTest&)> args;
    int exitCode;
    std::string message;      // a part of standard error
    std::string absent = "";  // what standard error must not hold, when not empty
};

// The case functions are not members, so the helpers that ProgramTest keeps protected are made
// public here.
class ExitStatusTest : public ProgramTest, public testing::WithParamInterface<ExitCase> {
public:
    using ProgramTest::Device;
    using ProgramTest::MutePort;
    using ProgramTest::WriteFile;
    const std::string& Image() const { return image_; }
};

std::vector<ExitCase> ExitCases() {
    using Args = std::vector<std::string>;
    return {
        {"no port",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image()};
         },
         2, "--port"},
        {"no command", [](ExitStatusTest&) { return Args{}; }, 2, "korvane-cli: "},
        {"an unknown option",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", "x", "--fast"};
         },
         2, "--fast"},
        {"a bad reset line",
         [](ExitStatusTest& t) { return Args{"flash", t.Image(), "-p", "x", "--reset", "cts"}; }, 2,
         "--reset takes dtr or rts"},
        {"--wait 0",
         [](ExitStatusTest& t) { return Args{"flash", t.Image(), "-p", "x", "--wait", "0"}; }, 2,
         "korvane-cli: --wait takes the seconds to wait for the chip, above 0 and up to 86400 (a "
         "day), such as 5 or 0.5; not '0'\n"},
        {"--wait -1",
         [](ExitStatusTest& t) { return Args{"flash", t.Image(), "-p", "x", "--wait", "-1"}; }, 2,
         "such as 5 or 0.5; not '-1'\n"},
        {"--wait abc",
         [](ExitStatusTest& t) { return Args{"flash", t.Image(), "-p", "x", "--wait", "abc"}; }, 2,
         "such as 5 or 0.5; not 'abc'\n"},
        {"--boards abc",
         [](ExitStatusTest& t) { return Args{"station", t.Image(), "-p", "x", "--boards", "abc"}; },
         2,
         "korvane-cli: --boards takes the number of boards after which the station ends, 1 to "
         "1000000; not 'abc'\nkorvane-cli: try 'korvane-cli station --help'\n"},
        {"--boards 0",
         [](ExitStatusTest& t) { return Args{"station", t.Image(), "-p", "x", "--boards", "0"}; },
         2, "1 to 1000000; not '0'\n"},
        {"--db without --log",
         [](ExitStatusTest& t) {
             return Args{"station", t.Image(), "-p", "x", "--db", "dbname=k"};
         },
         2,
         "korvane-cli: --db needs --log: the records go to the database from the station's log\n"},
        {"a pool together with a range of the station's own",
         [](ExitStatusTest& t) {
             Args args{"station", t.Image(), "-p", "x", "--log", "l", "--db", "dbname=k"};
             args.insert(args.end(), {"--unit-serial-pool", "line", "--unit-serial-at", "100"});
             args.insert(args.end(), {"--unit-serial-state", "s", "--unit-serial-to", "9"});
             return args;
         },
         2, "korvane-cli: --unit-serial-pool takes the numbers and their format from the pool"},
        {"a lease smaller than the ports",
         [](ExitStatusTest& t) {
             Args args{"station", t.Image(), "-p", "x", "-p", "y", "--log", "l", "--db"};
             args.insert(args.end(), {"dbname=k", "--unit-serial-pool", "line"});
             args.insert(args.end(), {"--unit-serial-lease", "1", "--unit-serial-at", "100"});
             args.insert(args.end(), {"--unit-serial-state", "s"});
             return args;
         },
         2, "--unit-serial-lease 1 is below the 2 ports, which may all wait for a number at once"},
        {"--db-optional without --db",
         [](ExitStatusTest& t) {
             return Args{"station", t.Image(), "-p", "x", "--log", "l", "--db-optional"};
         },
         2, "korvane-cli: --db-optional needs --db\n"},
        {"--db-drain past an hour",
         [](ExitStatusTest& t) {
             return Args{"station", t.Image(), "-p",       "x",          "--log",
                         "l",       "--db",    "dbname=k", "--db-drain", "3601"};
         },
         2, "0 to 3600; not '3601'\n"},
        {"a connection string that does not parse",
         [](ExitStatusTest& t) {
             return Args{"upload", t.Image(), "--db", "host"};
         },
         2, "korvane-cli: --db takes a PostgreSQL connection string"},
        {"a missing option, with the help of its subcommand",
         [](ExitStatusTest& t) {
             return Args{"station", t.Image()};
         },
         2, "korvane-cli: --port is required\nkorvane-cli: try 'korvane-cli station --help'\n"},
        {"an unknown option before the subcommand", [](ExitStatusTest&) { return Args{"-V"}; }, 2,
         "korvane-cli: The following argument was not expected: -V\n"},
        {"an unknown option in place of the image",
         [](ExitStatusTest&) {
             return Args{"flash", "-V"};
         },
         2, "The following argument was not expected: -V\n", "IMAGE is required"},
        {"an empty image name",
         [](ExitStatusTest&) {
             return Args{"flash", "", "-p", "x"};
         },
         2, "korvane-cli: IMAGE: the value is empty\n"},
        {"COM0, which is no COM number",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", "COM0"};
         },
         2, "COM0 is no COM number: they run from COM1 to COM4096"},
        {"the same port twice",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", "/dev/null", "-p", "/dev/../dev/null"};
         },
         2, "the same port is given twice"},
        {"an empty image",
         [](ExitStatusTest& t) {
             return Args{"flash", t.WriteFile("empty.bin", ""), "-p", "/dev/null"};
         },
         3, "empty.bin: the file is empty"},
        {"a HEX file with a bad checksum",
         [](ExitStatusTest& t) {
             return Args{"flash", t.WriteFile("bad.hex", ":0100000001FF\n:00000001FF\n"), "-p",
                         "/dev/null"};
         },
         3, "bad.hex:1: checksum is 0xFF"},
        {"a port that does not exist",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", "/dev/ttyNOPE7"};
         },
         4, "/dev/ttyNOPE7: cannot open: no such device"},
        {"a device that is no terminal, refused before other programs are looked for",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", "/dev/null"};
         },
         4, "/dev/null: cannot open: not a serial device (a mem device)", "in use"},
        {"a directory",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", "/"};
         },
         4, "/: cannot open: not a serial device (a directory)"},
        {"a regular file",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", t.Image()};
         },
         4, "cannot open: not a serial device (a regular file)"},
        {"no greeting within --wait",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", t.MutePort(), "--wait", "0.5"};
         },
         5, ": no greeting within 0.5"},
        {"a refused block",
         [](ExitStatusTest& t) {
             devsim::Options options;
             options.refuse_blocks.numbers = {3};
             return Args{"flash", t.Image(), "-p", t.Device(options).PortPath()};
         },
         6, ": failed: the device refused the block: at block 4 of 40"},
        {"a reset line the port does not have",
         [](ExitStatusTest& t) {
             return Args{"flash", t.Image(), "-p", t.Device({}).PortPath(), "--reset", "rts:50"};
         },
         4, ": cannot open: the reset line could not be switched: "},
    };
}

TEST_P(ExitStatusTest, EndsWithItsOwnCodeAndSaysWhy) {
    const ExitCase& c = GetParam();
    // The case's function runs inside the test, so the files and devices it makes belong to this
    // fixture and go with it.
    const CliResult result = RunCli(c.args(*this));
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
    // An empty text is found in every string, so without this condition the rows that leave it out
    // would fail.
    if (!c.absent.empty()) {
        EXPECT_EQ(result.err.find(c.absent), std::string::npos) << c.what << "\n" << result.err;
    }
    // No row asks for --json, so standard output has to stay empty in all of them.
    EXPECT_TRUE(result.out.empty()) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Table, ExitStatusTest, testing::ValuesIn(ExitCases()),
                         [](const testing::TestParamInfo<ExitCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// The options that take a value, as a subcommand's --help lists them: a flag's name is followed
// by the blanks up to its description, an option's by one blank and its value ("--wait SECONDS").
std::vector<std::string> ValueOptions(const std::string& subcommand) {
    std::vector<std::string> options;
    std::istringstream help(RunCli({subcommand, "--help"}).out);
    for (std::string line; std::getline(help, line);) {
        const size_t end = line.find(' ', 2);
        if (line.rfind("  -", 0) == 0 && end + 1 < line.size() && line[end + 1] != ' ') {
            const std::string names = line.substr(2, end - 2);
            options.push_back(names.substr(names.rfind(',') + 1));
        }
    }
    return options;
}

// An empty value is never "none": a script whose $LOG is unset must not get a station without
// its log, nor one whose $WAIT is unset a wait without end.
TEST_F(ProgramTest, EveryOptionRefusesAnEmptyValue) {
    for (const char* subcommand : {"flash", "station"}) {
        const std::vector<std::string> options = ValueOptions(subcommand);
        EXPECT_GE(options.size(), 2u) << subcommand;
        for (const std::string& option : options) {
            SCOPED_TRACE(std::string(subcommand) + " " + option);
            std::vector<std::string> args = {subcommand, image_, option, ""};
            if (option != "--port")
                args.insert(args.end(), {"-p", "x"});
            const CliResult result = RunCli(args);
            EXPECT_EQ(result.exitCode, 2) << result.err;
            EXPECT_NE(result.err.find("korvane-cli: " + option + ": the value is empty\n"),
                      std::string::npos)
                << result.err;
        }
    }
}

// The program fed on standard input by `feeder`, a shell command: "cat FILE", "printf ...".
CliResult RunFed(const std::string& feeder, const std::vector<std::string>& args) {
    return clitest::RunCliUnder({"sh", "-c", feeder + " | \"$0\" \"$@\""}, args);
}

// objcopy ... /dev/stdout | korvane-cli flash - ...: the image comes through a pipe, HEX or raw,
// with the limits of a file, and goes by <stdin> in what is said of it.
TEST_F(ProgramTest, ImageFromStandardInput) {
    devsim::Bytes expected(5120, 0);
    expected[0] = 0x11;
    expected[1] = 0x22;
    devsim::Options options;
    options.expected_image = expected;
    devsim::Simulator& sim = Device(options);
    const CliResult hex = RunFed("printf ':020000001122CB\\r\\n:00000001FF\\r\\n'",
                                 {"flash", "-", "-p", sim.PortPath()});
    EXPECT_EQ(hex.exitCode, 0) << hex.err;
    ASSERT_TRUE(sim.WaitForCompletion(5s));
    EXPECT_EQ(sim.Snapshot().downloads.back().image, expected);

    const std::string mute = MutePort();
    const struct {
        std::string feeder;
        std::string says;
    } refused[] = {
        {"printf ':0100000001FF\\n'", "korvane-cli: <stdin>:1: checksum is 0xFF"},
        {"true", "korvane-cli: <stdin>: the file is empty\n"},
        {"head -c 1048577 /dev/zero", "<stdin>: more than 1048576 bytes, far too large"},
    };
    for (const auto& c : refused) {
        const CliResult result = RunFed(c.feeder, {"flash", "-", "-p", mute});
        EXPECT_EQ(result.exitCode, 3) << c.feeder << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.feeder << "\n" << result.err;
    }
    // Nobody types an image in: a terminal on standard input is refused, not waited on.
    const CliResult terminal = RunCli({"flash", "-", "-p", mute}, true);
    EXPECT_EQ(terminal.exitCode, 3) << terminal.out;
    EXPECT_NE(terminal.out.find("<stdin>: standard input is a terminal"), std::string::npos)
        << terminal.out;
}

// A script reading --json learns why there is nothing else: one object for a refused image.
TEST_F(ProgramTest, JsonSaysWhyTheImageWasRefused) {
    const std::string bad = WriteFile("bad.hex", ":0100000001FF\n:00000001FF\n");
    const std::string mute = MutePort();
    const struct {
        std::vector<std::string> args;
        std::string feeder;
        nlohmann::json expected;
    } cases[] = {
        {{"flash", bad, "-p", mute, "--json"},
         "true",
         {{"image", bad},
          {"outcome", "image-refused"},
          {"line", 1},
          {"reason", "checksum is 0xFF, the record's bytes call for 0xFE"}}},
        {{"station", "-", "-p", mute, "--json"},
         "true",
         {{"image", "<stdin>"},
          {"outcome", "image-refused"},
          {"line", nullptr},
          {"reason", "the file is empty"}}},
    };
    for (const auto& c : cases) {
        const CliResult result = RunFed(c.feeder, c.args);
        EXPECT_EQ(result.exitCode, 3) << result.err;
        ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
        EXPECT_EQ(nlohmann::json::parse(result.out), c.expected);
    }
    EXPECT_EQ(RunCli({"flash", bad, "-p", mute}).out, "") << "without --json, nothing";
}

TEST_F(ProgramTest, JsonGivesOneObjectPerPortOnStandardOutput) {
    devsim::Options refusing;
    // Blocks count from 0, so 0 to 9 are confirmed before the refusal and blocks_confirmed is 10.
    refusing.refuse_blocks.numbers = {10};
    const std::string good = Device().PortPath();
    const std::string bad = Device(refusing).PortPath();
    const std::string mute = MutePort();
    const CliResult result = RunCli({"flash", image_, "-p", good, "-p", bad, "-p", mute, "-p",
                                     "/dev/ttyNOPE7", "--wait", "3", "--json", "-q"});
    // One status for four different ends: the failed run's 6 is given over the 5 of the silent
    // port and the 4 of the missing one.
    EXPECT_EQ(result.exitCode, 6) << result.err;
    std::vector<nlohmann::json> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 4u) << result.out;
    const char* outcomes[] = {"confirmed", "failed", "no-greeting", "cannot-open"};
    const int blocks[] = {40, 10, 0, 0};
    const std::string ports[] = {good, bad, mute, "/dev/ttyNOPE7"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["port"], ports[i]);
        EXPECT_EQ(lines[i]["device"], ports[i]);
        EXPECT_EQ(lines[i]["outcome"], outcomes[i]) << lines[i];
        EXPECT_EQ(lines[i]["blocks_confirmed"], blocks[i]) << lines[i];
        EXPECT_TRUE(lines[i]["seconds"].is_number());
        // Only the first port is confirmed, and only it has no reason.
        EXPECT_EQ(lines[i]["reason"].is_null(), i == 0) << lines[i];
        // A pty has no low latency to switch; a port never opened has nothing to say.
        EXPECT_EQ(lines[i]["low_latency"], i < 3 ? nlohmann::json(false) : nlohmann::json())
            << lines[i];
    }
    // Quiet: the failures only, nothing of the confirmed board (named as "PORT:", since
    // /dev/pts/1 is the start of /dev/pts/18).
    EXPECT_EQ(result.err.find(good + ":"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(bad + ": failed: "), std::string::npos) << result.err;
}

// Every port's object says who flashed what and where: a record id of its own (a random UUID,
// version 4), the texts as given (Chinese included) or null, the host's name for the station
// unless named, the version, and the digest of the 5120 bytes sent, by the system's sha256sum.
TEST_F(ProgramTest, JsonSaysWhoFlashedWhatAndWhere) {
    const std::string a = Device().PortPath();
    const std::string b = Device().PortPath();
    const std::string padded =
        WriteFile("chip.bin", std::string(3000, '\x5A') + std::string(5120 - 3000, '\0'));
    FILE* sum = popen(("sha256sum '" + padded + "'").c_str(), "r");
    char digest[65] = {};
    ASSERT_EQ(std::fread(digest, 1, 64, sum), 64u);
    pclose(sum);
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string version = RunCli({"--version"}).out;
    const std::regex uuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const struct {
        std::vector<std::string> tags;
        nlohmann::json order, operatorName, station;
    } cases[] = {
        {{}, nullptr, nullptr, host},
        {{"--order", "PO-1234 / lot 7", "--operator", "张伟", "--station-name", "线3 bench"},
         "PO-1234 / lot 7",
         "张伟",
         "线3 bench"},
    };
    std::set<std::string> ids;
    for (const auto& c : cases) {
        std::vector<std::string> args = {"flash", image_, "-p", a, "-p", b, "--json", "-q"};
        args.insert(args.end(), c.tags.begin(), c.tags.end());
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::istringstream out(result.out);
        int count = 0;
        for (std::string text; std::getline(out, text); ++count) {
            const nlohmann::json line = nlohmann::json::parse(text);
            const std::string id = line["record_id"];
            EXPECT_TRUE(std::regex_match(id, uuidV4)) << id;
            EXPECT_TRUE(ids.insert(id).second) << "a record id given twice: " << id;
            EXPECT_EQ(line["order"], c.order);
            EXPECT_EQ(line["operator"], c.operatorName);
            EXPECT_EQ(line["station"], c.station);
            EXPECT_EQ("korvane-cli " + line["korvane_version"].get<std::string>() + "\n", version);
            EXPECT_EQ(line["image"], image_);
            EXPECT_TRUE(line["unit_serial"].is_null());
            EXPECT_EQ(line["firmware_sha256"], std::string(digest));
            EXPECT_EQ(line["image_sha256"], std::string(digest));
        }
        EXPECT_EQ(count, 2) << result.out;
    }
}

// What goes into a record as given must read back as given: text that is not UTF-8, or holds a
// control character, is a bad command line for both commands, before any port is touched.
TEST_F(ProgramTest, RecordTextsThatCannotBeStoredAsGivenAreRefused) {
    devsim::Simulator& sim = Device();
    const struct {
        const char* option;
        std::string text;
        const char* says;
    } cases[] = {
        {"--order", "a\nb",
         "--order takes UTF-8 text without control characters: byte 2 is a "
         "control character (U+000A)"},
        {"--operator", "tab\there", "byte 4 is a control character (U+0009)"},
        {"--station-name", "del\x7f", "byte 4 is a control character (U+007F)"},
        {"--order", "next\xc2\x85line", "byte 5 is a control character (U+0085)"},
        {"--operator", "\xff", "byte 1 is not UTF-8 (0xFF)"},
        {"--order", "\xc0\xaf", "byte 1 is not UTF-8 (0xC0)"},
        {"--station-name", "\xed\xa0\x80", "byte 1 is not UTF-8 (0xED)"},
        {"--order", "cut \xe4\xb8", "byte 5 is not UTF-8 (0xE4)"},
        {"--operator", "", "--operator: the value is empty"},
    };
    for (const char* command : {"flash", "station"}) {
        for (const auto& c : cases) {
            const CliResult result =
                RunCli({command, image_, "-p", sim.PortPath(), c.option, c.text});
            EXPECT_EQ(result.exitCode, 2) << command << " " << c.option << "\n" << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        }
    }
    EXPECT_TRUE(sim.Snapshot().downloads.empty()) << "not a byte went to the port";
}

// flash writes a unit serial as asked: the number given, or the next ones of a state file for
// several boards at once; a board for which none is left fails before the block that would
// carry it, and the exit status says the numbers were used up.
TEST_F(ProgramTest, FlashWritesEachBoardsUnitSerial) {
    const std::string state = dir_ + "/bench.serials";
    const std::vector<std::string> at = {"--unit-serial-at", "0x1000", "--unit-serial-format",
                                         "u16be"};
    const struct {
        std::vector<std::string> serials;
        int ports;
        int exitCode;
        std::set<uint64_t> numbers;  // the chips'
    } cases[] = {
        {{"--unit-serial", "4242"}, 1, 0, {4242}},
        {{"--unit-serial-state", state, "--unit-serial-from", "70"}, 2, 0, {70, 71}},
        {{"--unit-serial-state", state, "--unit-serial-to", "72"}, 2, 7, {72}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"flash", image_, "--json", "-q"};
        std::vector<devsim::Simulator*> devices;
        for (int p = 0; p < c.ports; ++p) {
            devices.push_back(&Device());
            args.insert(args.end(), {"-p", devices.back()->PortPath()});
        }
        args.insert(args.end(), at.begin(), at.end());
        args.insert(args.end(), c.serials.begin(), c.serials.end());
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        std::istringstream out(result.out);
        std::set<uint64_t> logged, chips;
        for (std::string text; std::getline(out, text);) {
            const nlohmann::json line = nlohmann::json::parse(text);
            if (line["unit_serial"].is_number())
                logged.insert(line["unit_serial"].get<uint64_t>());
            else
                EXPECT_EQ(line["reason"],
                          "no unit serial for this board: the unit serials are "
                          "used up")
                    << line;
        }
        for (devsim::Simulator* device : devices) {
            const devsim::Report report = device->Snapshot();
            const devsim::Download& download = report.downloads.back();
            if (download.block_stored[0x1000 / 128])
                chips.insert(download.image[0x1000] << 8 | download.image[0x1001]);
        }
        EXPECT_EQ(chips, c.numbers) << result.out;
        EXPECT_EQ(logged, c.numbers) << result.out;
    }
    std::ifstream in(state);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("range local 70 72 73\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nreserved"), std::string::npos) << text;
    const CliResult two =
        RunCli({"flash", image_, "-p", MutePort(), "-p", MutePort(), "--unit-serial-at", "0x1000",
                "--unit-serial-format", "u16be", "--unit-serial", "5"});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_NE(two.err.find("--unit-serial writes one number, into one board: give one --port"),
              std::string::npos)
        << two.err;
}

// The program itself with several boards: one refuses, one falls silent (the 10 s watchdog),
// one is unplugged mid-run, and the others finish all the same.
TEST_F(ProgramTest, SeveralBoardsEachEndOnTheirOwn) {
    devsim::Options refusing, silent, unplugged;
    refusing.refuse_blocks.numbers = {5};
    silent.silent_after = 15;
    unplugged.reply_delay = 20ms;
    // A braced list is evaluated from left to right, so the devices start in this order and
    // sims_[3] is the one to unplug.
    const std::vector<std::string> ports = {Device().PortPath(), Device(refusing).PortPath(),
                                            Device(silent).PortPath(), Device(unplugged).PortPath(),
                                            Device().PortPath()};
    devsim::Simulator& pulled = *sims_[3];
    std::vector<std::string> args = {"flash", image_, "--json"};
    for (const std::string& port : ports)
        args.insert(args.end(), {"--port", port});
    // Started without waiting for its end, because the board is pulled while the tool runs. After
    // 20 frames the 40 blocks cannot all have gone out.
    CliProcess process(args, false);
    ASSERT_TRUE(pulled.WaitForFrames(20, 10s));
    pulled.Stop();
    // 60 s leave room for the silent board's watchdog of 10 s.
    const CliResult result = process.Wait(60s);
    EXPECT_EQ(result.exitCode, 6) << result.err;
    std::vector<nlohmann::json> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), ports.size()) << result.out;
    // The start of each port's reason; an empty one marks a board that has to be confirmed.
    const char* reasons[] = {"", "the device refused the block", "the device fell silent: 10 s",
                             "the port hung up", ""};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["port"], ports[i]);
        const bool good = reasons[i][0] == '\0';
        EXPECT_EQ(lines[i]["outcome"], good ? "confirmed" : "failed") << lines[i];
        if (!good) {
            EXPECT_EQ(lines[i]["reason"].get<std::string>().rfind(reasons[i], 0), 0u) << lines[i];
        }
    }
    // The boards that behaved did not wait for the silent one's watchdog.
    EXPECT_LT(lines[0]["seconds"].get<double>(), lines[2]["seconds"].get<double>());
    EXPECT_LT(lines[4]["seconds"].get<double>(), lines[2]["seconds"].get<double>());
}

TEST_F(ProgramTest, OnATerminalEachPortHasOneLineRedrawnInPlace) {
    const std::string good = Device().PortPath();
    devsim::Options slow;
    // Slows the second board down, so that there is a run to watch and more than one redraw.
    slow.reply_delay = 15ms;
    const std::string paced = Device(slow).PortPath();
    const CliResult result = RunCli({"flash", image_, "-p", good, "-p", paced}, true);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    // The sequence moves the cursor up two lines, one for each port, to draw over them.
    EXPECT_NE(result.out.find("\033[2A"), std::string::npos) << "the two lines are redrawn";
    EXPECT_NE(result.out.find("block 20/40 [##########"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("confirmed 40/40 blocks"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("sending the 40 blocks"), std::string::npos)
        << "plain lines are for logs, not for the terminal";
}

TEST_F(ProgramTest, OnATerminalTheFinalLinesAreShownWhole) {
    // The root folder by a name longer than the terminal is wide: the reason comes after it.
    std::string port = "/";
    // Each ./ stays in the same folder, so the name of 141 characters still means the root.
    for (int i = 0; i < 70; ++i)
        port += "./";
    const CliResult result = RunCli({"flash", image_, "-p", port}, true);
    EXPECT_EQ(result.exitCode, 4) << result.out;
    EXPECT_NE(result.out.find(port + "  cannot open: not a serial device (a directory)"),
              std::string::npos)
        << result.out;
}

struct InterruptCase {
    const char* phase;
    int framesBefore;  // host frames the device has seen when Ctrl+C comes; -1 for none yet
    bool terminal;     // Ctrl+C typed on its terminal; else SIGTERM
};

class InterruptTest : public ProgramTest, public testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptTest, EndsAtOnceAndLeavesThePortAsItWas) {
    const InterruptCase& c = GetParam();
    devsim::Options options;
    options.reply_delay = 30ms;
    devsim::Simulator& sim = Device(options);
    const std::string mute = MutePort();
    const std::string port = c.framesBefore < 0 ? mute : sim.PortPath();
    const termios before = DistinctSettings(port);

    CliProcess process({"flash", image_, "-p", port}, c.terminal);
    if (c.framesBefore < 0) {
        ASSERT_TRUE(clitest::WaitFor(
            [&] { return process.OutputSoFar().find("waiting") != std::string::npos; }, 10s));
    } else {
        ASSERT_TRUE(sim.WaitForFrames(static_cast<size_t>(c.framesBefore), 10s));
    }
    c.terminal ? process.TypeCtrlC() : process.Signal(SIGTERM);
    const size_t framesAtSignal = sim.Snapshot().FrameCount();
    const CliResult result = process.Wait(10s);

    EXPECT_EQ(result.exitCode, c.terminal ? 130 : 143) << result.out << result.err;
    const std::string shown = result.out + result.err;
    EXPECT_NE(shown.find("interrupted"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("confirmed"), std::string::npos) << shown;
    if (port == sim.PortPath()) {
        // The device has read all the tool wrote once it reads the line's close behind it.
        EXPECT_TRUE(sim.WaitUntil(
            [](const devsim::Report& r) {
                return !r.downloads.empty() &&
                       r.downloads.back().end == devsim::EndReason::kLineClosed;
            },
            10s));
    }
    EXPECT_LE(sim.Snapshot().FrameCount(), framesAtSignal + 1) << "nothing more is written";
    const termios after = SettingsOf(port);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_TRUE(LocksOf(process.Pid()).empty());
    serial_line::Status status;
    EXPECT_TRUE(serial_line::Line::Open(port, &status)) << serial_line::StatusText(status);
}

// Two rows share the phase name transfer and differ in the signal, so the suffix keeps the test
// names apart.
INSTANTIATE_TEST_SUITE_P(
    Phases, InterruptTest,
    testing::Values(InterruptCase{"waiting", -1, true}, InterruptCase{"handshake", 3, true},
                    InterruptCase{"transfer", 20, true}, InterruptCase{"transfer", 30, false}),
    [](const testing::TestParamInfo<InterruptCase>& info) {
        return std::string(info.param.phase) + (info.param.terminal ? "_ctrl_c" : "_sigterm");
    });

// korvane-devsim with `args`, on pipes: the shell runs it in place of korvane-cli.
CliResult RunDevsim(const std::vector<std::string>& args) {
    return clitest::RunCliUnder({"sh", "-c", "exec '" KORVANE_DEVSIM_PROGRAM "' \"$@\""}, args);
}

// The simulator beside the tool answers as the tool does: the same version, help laid out the
// same way, the same complaint for an option it does not know.
TEST_F(ProgramTest, TheSimulatorReadsAsTheTool) {
    const CliResult cliVersion = RunCli({"--version"});
    const CliResult simVersion = RunDevsim({"--version"});
    EXPECT_EQ(simVersion.exitCode, 0);
    EXPECT_EQ("korvane-devsim" + simVersion.out.substr(simVersion.out.find(' ')),
              "korvane-devsim" + cliVersion.out.substr(cliVersion.out.find(' ')));
    // Both helps are CLI11's: what korvane-cli's says, the simulator's says in the same words.
    const auto lineOf = [](const std::string& text, const std::string& part) {
        const size_t at = text.find(part);
        if (at == std::string::npos)
            return std::string("(no line with ") + part + ")";
        const size_t begin = text.rfind('\n', at) + 1;
        return text.substr(begin, text.find('\n', at) - begin + 1);
    };
    const std::string cliHelp = RunCli({"--help"}).out;
    const std::string portsHelp = RunCli({"ports", "--help"}).out;
    const std::string simHelp = RunDevsim({"--help"}).out;
    std::string usage = lineOf(portsHelp, "Usage: ");
    usage.replace(usage.find("korvane-cli ports"), 17, "korvane-devsim");
    const std::string helpLine = lineOf(cliHelp, "-h,--help");
    const size_t helpAt = cliHelp.find(helpLine);
    const size_t headingAt = cliHelp.rfind("\n\n", helpAt);
    const std::string options = cliHelp.substr(headingAt, helpAt + helpLine.size() - headingAt);
    for (const std::string& part :
         {usage, options, lineOf(cliHelp, "--version "), std::string("\nExit status:\n  0    ")})
        EXPECT_NE(simHelp.find(part), std::string::npos) << part << "\n" << simHelp;
    const CliResult cliWrong = RunCli({"-V"});
    const CliResult simWrong = RunDevsim({"-V"});
    EXPECT_EQ(simWrong.exitCode, 64) << "its own status for a bad command line";
    const auto asTool = [](std::string text) {
        for (size_t at; (at = text.find("korvane-devsim")) != std::string::npos;)
            text.replace(at, 14, "korvane-cli");
        return text;
    };
    EXPECT_EQ(asTool(simWrong.err), cliWrong.err);
}

TEST_F(ProgramTest, HelpAndVersion) {
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("korvane-cli ", 0), 0u) << version.out;
    const CliResult help = RunCli({"flash", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* part : {"--port", "--reset", "--reset-invert", "--wait", "--quiet", "--json",
                             "Exit status", "130"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    // Listing flashes nothing: its help names no board and no run among its exit statuses.
    const CliResult ports = RunCli({"ports", "--help"});
    EXPECT_EQ(ports.exitCode, 0);
    EXPECT_NE(ports.out.find("Exit status"), std::string::npos) << ports.out;
    for (const char* part : {"board", "--wait", "130"})
        EXPECT_EQ(ports.out.find(part), std::string::npos) << part << "\n" << ports.out;
    // What scripts and the shell completion read: one array, as its help says.
    EXPECT_NE(ports.out.find("as one JSON array"), std::string::npos) << ports.out;
    EXPECT_TRUE(nlohmann::json::parse(RunCli({"ports", "--json"}).out).is_array());
    // A station has no --wait, so no chip is given up on.
    const CliResult station = RunCli({"station", "--help"});
    EXPECT_EQ(station.exitCode, 0);
    EXPECT_NE(station.out.find("\n  6 "), std::string::npos) << station.out;
    EXPECT_EQ(station.out.find("\n  5 "), std::string::npos) << station.out;
}

}  // namespace
