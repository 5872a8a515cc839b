// SPDX-License-Identifier: MIT
// The exceptions of the korvane package (korvane/__init__.py), raised from the engine's side
// with the tool's own words.
#ifndef KORVANE_PYTHON_PYTHONERRORS_H
#define KORVANE_PYTHON_PYTHONERRORS_H

#include <pybind11/pybind11.h>

#include <string>

#include "cli/image/FirmwareImage.h"

namespace korvane_python {

// `errorClass` names one of the package's exceptions: "UsageError", "LogError",
// "UnitSerialsUsedUp", "Error".
[[noreturn]] void Raise(const char* errorClass, const std::string& message);
// korvane.ImageError, with the file, the line (None for the whole file) and the reason.
[[noreturn]] void Raise(const cli::ImageError& error);
// korvane.ImageError for an image refused as a whole, in the tool's words (`text`).
[[noreturn]] void RaiseImageRefusal(const std::string& file, const std::string& text);
// A warning of the tool's (another program holds a port, a KORVANE_COMn that names nothing),
// as korvane.PortWarning.
void Warn(const std::string& message);

}  // namespace korvane_python

#endif
