// SPDX-License-Identifier: MIT
#include "PythonErrors.h"

namespace py = pybind11;

namespace korvane_python {
namespace {

[[noreturn]] void Throw(const py::object& exception) {
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    throw py::error_already_set();
}

py::object Package() {
    return py::module_::import("korvane");
}

}  // namespace

void Raise(const char* errorClass, const std::string& message) {
    Throw(Package().attr(errorClass)(message));
}

void Raise(const cli::ImageError& error) {
    const py::object line = error.line > 0 ? py::object(py::int_(error.line)) : py::none();
    Throw(Package().attr("ImageError")(error.Describe(), error.file, line, error.reason));
}

void RaiseImageRefusal(const std::string& file, const std::string& text) {
    Throw(Package().attr("ImageError")(text, file, py::none(), text));
}

void Warn(const std::string& message) {
    py::module_::import("warnings").attr("warn")(message, Package().attr("PortWarning"), 2);
}

}  // namespace korvane_python
