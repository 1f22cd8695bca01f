#pragma once

#include <pybind11/pybind11.h>

#include <string>

// The library's failures as the exceptions Python users expect, each with
// the library's message and the path.

// Adds stlmesh.StlError, a ValueError: a file that is not a model; and
// stlmesh.StlWarning, a UserWarning: what a read mended or passed over.
void registerStlErrors(pybind11::module_& module);

// Raises stlmesh.StlError with "TEXT: PATH", its filename attribute `path`
// (a path in the file system's bytes, shown as os.fsdecode gives it).
[[noreturn]] void raiseStlError(const std::string& text, const std::string& path);

// Warns with stlmesh.StlWarning "TEXT: PATH"; raises when the warnings
// filter makes warnings errors. Needs the GIL.
void warnAboutFile(const std::string& text, const std::string& path);

// Raises MemoryError with `text` ("cannot smooth: out of memory"), for an
// operation on a mesh in memory that the library could not complete.
[[noreturn]] void raiseOutOfMemory(const std::string& text);

// Raises the exception for a read or write of `path` that failed, `text`
// being the library's line for it (StlModel::errorText(), the writers'
// errorText: what failed and why, without the path) and errno being
// `errorNumber` just after the failed call: a MemoryError when memory ran out
// (the text then ends "out of memory"); else, when the system gave a reason,
// the OSError subclass that Python raises for it (FileNotFoundError,
// PermissionError, IsADirectoryError, ...) with the text as strerror and the
// path as filename; else stlmesh.StlError. Each names the path. Needs the
// GIL.
[[noreturn]] void raiseFileFailure(const std::string& text, int errorNumber,
                                   const std::string& path);
