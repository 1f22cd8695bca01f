#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <cstdint>

// Imports numpy and finds its C API, once, on the first use of an array:
// `import stlmesh` alone does not pay for numpy's import (80 ms of the 90 ms
// it takes here), which a script that only reads and measures files never
// needs. Call it, holding the GIL, before making or taking any array.
// Threads that arrive while the first one imports wait without the GIL: the
// import may let go of it, and pybind11 keeps the C API in a function-local
// static, so a thread waiting on that static with the GIL held would keep
// the importing one from ever finishing.
void useNumpy();

// Numpy arrays over memory that a Python object owns: no copy, read-only
// (the memory belongs to a mesh whose invariants depend on it), and the
// array's base is `owner`, so the memory lives as long as any array on it.
// An empty view has no memory to share and is a fresh empty array.
pybind11::array floatRowsView(const float* data, size_t rows, size_t columns,
                              pybind11::handle owner);
pybind11::array indexRowsView(const uint32_t* data, size_t rows, size_t columns,
                              pybind11::handle owner);
pybind11::array byteRowsView(const uint8_t* data, size_t rows, size_t columns,
                             pybind11::handle owner);
