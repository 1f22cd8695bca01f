#include "PythonErrors.h"

#include <sys/stat.h>

#include <cerrno>

namespace py = pybind11;

namespace {

// The Python types; pybind11 keys exception types by a C++ type.
struct StlErrorTag {};
struct StlWarningTag {};
// Held for the life of the process, as the module holds them too.
py::handle stlErrorType;
py::handle stlWarningType;

// Opening a directory succeeds on POSIX; the library then refuses it as not
// a regular file, which leaves no errno. Python says EISDIR for it.
int reasonOfRefusedPath(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return EISDIR;
    return 0;
}

bool ranOutOfMemory(const std::string& text) {
    const std::string ending = "out of memory";
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

py::object shownPath(const std::string& path) {
    return py::module_::import("os").attr("fsdecode")(py::bytes(path));
}

// "TEXT: PATH", built in Python: a path need not be UTF-8.
py::str withPath(const std::string& text, const py::object& path) {
    return py::str("{}: {}").format(text, path);
}

[[noreturn]] void raise(const py::object& error) {
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

}  // namespace

void registerStlErrors(py::module_& module) {
    stlErrorType = py::exception<StlErrorTag>(module, "StlError", PyExc_ValueError).inc_ref();
    stlErrorType.attr("__doc__") =
        "A file that is not a model: no regular file, no triangles, or fewer records than its "
        "header claims. A ValueError; its filename attribute is the path.";
    stlWarningType =
        py::exception<StlWarningTag>(module, "StlWarning", PyExc_UserWarning).inc_ref();
    stlWarningType.attr("__doc__") =
        "What a read mended or passed over in a file: bytes after the records, malformed facets.";
}

void raiseStlError(const std::string& text, const std::string& path) {
    const py::object pathObject = shownPath(path);
    py::object error = stlErrorType(withPath(text, pathObject));
    error.attr("filename") = pathObject;
    raise(error);
}

void warnAboutFile(const std::string& text, const std::string& path) {
    // Level 1 is the caller's frame: the module's functions have none.
    py::module_::import("warnings")
        .attr("warn")(withPath(text, shownPath(path)), stlWarningType, 1);
}

void raiseOutOfMemory(const std::string& text) {
    PyErr_SetString(PyExc_MemoryError, text.c_str());
    throw py::error_already_set();
}

void raiseFileFailure(const std::string& text, int errorNumber, const std::string& path) {
    const py::object pathObject = shownPath(path);
    if (ranOutOfMemory(text)) {
        PyErr_SetObject(PyExc_MemoryError, withPath(text, pathObject).ptr());
        throw py::error_already_set();
    }
    if (errorNumber == 0) errorNumber = reasonOfRefusedPath(path);
    if (errorNumber != 0) {
        raise(py::reinterpret_borrow<py::object>(PyExc_OSError)(errorNumber, text, pathObject));
    }
    raiseStlError(text, path);
}
