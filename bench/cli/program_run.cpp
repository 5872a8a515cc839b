// SPDX-License-Identifier: MIT
#include "bench/cli/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <iostream>
#include <sstream>

// Runs a program as a child process, measures its time and memory, and supplies helpers for the
// benchmarks that do so. RunProgram blocks until the child ends and reports a failed start or a
// bad exit through ProgramRun::failure. WithBenchImage keeps an image on disk just for the length
// of a callback, inside which the runs are made.
extern char** environ;

namespace bench {
namespace {

double Ms(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, bool quiet,
                      const Processors* processors) {
    ProgramRun run;
    // posix_spawn takes writable char pointers closed by a null, so argv points into these copies,
    // which must stay unchanged until the spawn.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.failure = "cannot start " + args[0];
        return run;
    }
    // The child may already be running or even have exited here; its pid stays valid because wait4
    // below has not yet collected it.
    if (processors && processors->programCount > 0)
        sched_setaffinity(pid, sizeof processors->program, &processors->program);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
    run.peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.failure = args[0] + " ended with status " + std::to_string(WEXITSTATUS(status));
    return run;
}

std::vector<int> ParsePortCounts(const std::string& text) {
    std::vector<int> numbers;
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');)
        numbers.push_back(std::atoi(item.c_str()));
    return numbers;
}

std::string BesideThisProgram(const char* name) {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so an unreadable link leaves the
    // bare name.
    return path.substr(0, path.rfind('/') + 1) + name;
}

devsim::Bytes BenchImage() {
    devsim::Bytes bytes(5120);
    // i * 7 alone would repeat every 256 bytes; i / 256 shifts each stretch by one, so byte 0 is 1
    // and byte 256 is 2.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 256 + 1) & 0xFF);
    return bytes;
}

int WithBenchImage(const char* program, int failed,
                   const std::function<int(const std::string& imagePath)>& measure) {
    char dir[] = "/tmp/korvane-cli-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        std::cerr << program << ": cannot make a folder for the image\n";
        return failed;
    }
    const std::string path = std::string(dir) + "/image.bin";
    const devsim::Bytes image = BenchImage();
    // The temporary stream closes at the end of this statement, so its buffer is written out
    // before measure runs.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
    const int result = measure(path);
    unlink(path.c_str());
    // rmdir removes only an empty folder, so measure must delete whatever it put beside the image,
    // as RunStationOnce does with its log.
    rmdir(dir);
    return result;
}

}  // namespace bench
