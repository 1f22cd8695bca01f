#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <cstdint>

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
