// SPDX-License-Identifier: MIT
#include "bench/machine_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

namespace bench {
namespace {

// Reads the processor's name, the kernel and the load from the system, each with a fallback value,
// so that a failed read still leaves a report.
std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    const std::string key = "model name";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const size_t start = line.find_first_not_of(" \t:", key.size());
        if (start != std::string::npos)
            return line.substr(start);
    }
    return "unknown CPU";
}

std::string Kernel() {
    utsname name{};
    if (uname(&name) != 0)
        return "unknown kernel";
    return std::string(name.sysname) + " " + name.release;
}

}  // namespace

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    // The stream's state decides, not the number: a failed parse stores 0 in load, which would
    // pass for an idle machine.
    return in ? load : -1;
}

std::string DescribeMachine() {
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    return CpuModel() + ", " + std::to_string(processors) + " processors, " + Kernel();
}

}  // namespace bench
