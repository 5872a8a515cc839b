// SPDX-License-Identifier: MIT
// korvane-cli's runs made through the korvane Python package instead: bench/python/flash.py
// takes the tool's command line and calls korvane.flash() with it, in the Python the package
// was built for, so that the same runs measure the binding beside the tool.
#ifndef KORVANE_BENCH_CLI_PYTHON_LAUNCHER_H
#define KORVANE_BENCH_CLI_PYTHON_LAUNCHER_H

#include <string>
#include <vector>

#include "bench/cli/launcher.h"

namespace bench {

class PythonLauncher : public Launcher {
public:
    PythonLauncher(std::string python, std::string script, std::string package)
        : python_(std::move(python)), script_(std::move(script)), package_(std::move(package)) {}

    std::string Name() const override { return "the korvane Python package, " + python_; }
    std::vector<std::string> Command() const override {
        return {python_, script_, "--package", package_};
    }
    void Prepare(int, devsim::Options*) const override {}
    std::string PortArgument(int, const devsim::Simulator& device) const override {
        return device.PortPath();
    }

private:
    std::string python_;
    std::string script_;
    std::string package_;
};

}  // namespace bench

#endif
