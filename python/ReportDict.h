#pragma once

#include <pybind11/pybind11.h>

#include <stlmesh/ReportFields.h>

// A report of the library (infoReport, healthReport) as a dict: its keys in
// order, each value as `stltool ... --json` writes it (a text as str, a
// count as int, a number as float, a flag as bool, a point as a list of three
// floats, a box as {"min": [x, y, z], "max": [x, y, z]}, an absent value as
// None), except that a number JSON cannot hold (infinite, NaN) stays the
// float it is.
pybind11::dict reportDict(const stlmesh::ReportFields& report);
