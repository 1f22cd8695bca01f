#pragma once

#include <pybind11/pybind11.h>

#include <string>

// The library's failures as the exceptions Python users expect, each with
// the library's message and the path.

// Adds stlmesh.StlError, a ValueError: a file that is not a model; and
// stlmesh.StlWarning, a UserWarning: what a read mended or passed over.
void registerStlErrors(pybind11::module_& module);

// Raises stlmesh.StlError with `message`, its filename attribute `path`.
[[noreturn]] void raiseStlError(const std::string& message, const std::string& path);

// Warns with stlmesh.StlWarning; raises when the warnings filter makes
// warnings errors. Needs the GIL.
void warnAboutFile(const std::string& message);

// Raises the exception for a read or write of `path` that failed with
// `message`, errno being `errorNumber` just after the failed call: a
// MemoryError when memory ran out (the library's message then starts "Ran
// out of memory"); else, when the system gave a reason, the OSError subclass
// that Python raises for it (FileNotFoundError, PermissionError,
// IsADirectoryError, ...) with the message as strerror and the path as
// filename; else stlmesh.StlError, its filename attribute the path.
// Needs the GIL.
[[noreturn]] void raiseFileFailure(const std::string& message, int errorNumber,
                                   const std::string& path);
