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

bool ranOutOfMemory(const std::string& message) {
    return message.rfind("Ran out of memory", 0) == 0;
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

void raiseStlError(const std::string& message, const std::string& path) {
    py::object error = stlErrorType(message);
    error.attr("filename") = py::module_::import("os").attr("fsdecode")(py::bytes(path));
    raise(error);
}

void warnAboutFile(const std::string& message) {
    if (PyErr_WarnEx(stlWarningType.ptr(), message.c_str(), 1) != 0) {
        throw py::error_already_set();
    }
}

void raiseFileFailure(const std::string& message, int errorNumber, const std::string& path) {
    if (ranOutOfMemory(message)) {
        PyErr_SetString(PyExc_MemoryError, message.c_str());
        throw py::error_already_set();
    }
    const py::object pathObject = py::module_::import("os").attr("fsdecode")(py::bytes(path));
    if (errorNumber == 0) errorNumber = reasonOfRefusedPath(path);
    if (errorNumber != 0) {
        raise(py::reinterpret_borrow<py::object>(PyExc_OSError)(errorNumber, message, pathObject));
    }
    raiseStlError(message, path);
}
