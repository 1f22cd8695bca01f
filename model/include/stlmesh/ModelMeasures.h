#pragma once

#include <stlmesh/StlModel.h>

namespace stlmesh {

// The mesh's surface area and signed volume (positive when wound
// counter-clockwise seen from outside), over its whole triangles, the volume
// taken against the box centre so that it is exact wherever the model lies.
struct ModelMeasures {
    double surfaceArea;
    double volume;
};

ModelMeasures measureModel(const StlModel& model);

}  // namespace stlmesh
