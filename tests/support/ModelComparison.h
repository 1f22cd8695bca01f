#pragma once

#include <string>

#include <stlmesh/StlModel.h>

#include "ReferenceStlModel.h"

// Bit-for-bit comparison of a model with the reference, for the differential
// tests and the fuzzers.
class ModelComparison {
public:
    // Compares vertices, normals, indices and facet normals bit for bit (so
    // -0 differs from +0 and NaNs must match in every bit), then the
    // interleaved array, its stride and the box against what StlModel builds
    // from the reference's arrays. Returns a description of the first
    // difference, or an empty string when there is none.
    //
    // With arithmeticNaNs, any NaN matches any NaN: for results computed by
    // arithmetic (the smoothing build's sums) the sign and payload of a NaN
    // are not defined by IEEE 754 and change with the compiler's operand
    // order. Copied values (everything a read and the exact weld produce)
    // are always compared bit for bit.
    static std::string firstDifference(const stlmesh::StlModel& model,
                                       const ReferenceStlModel& reference,
                                       bool arithmeticNaNs = false);
    // The same between two models read by StlModel, bit for bit.
    static std::string firstDifference(const stlmesh::StlModel& model,
                                       const stlmesh::StlModel& expected);
};
