/*
 * Measures a model by passing its vertex and index arrays to the area and volume functions, the
 * latter also given the bounding box centre.
 */
#include <stlmesh/MeshMeasures.h>
#include <stlmesh/ModelMeasures.h>

namespace stlmesh {

ModelMeasures measureModel(const StlModel& model) {
    const double area =
        computeSurfaceArea(model.vertexData(), model.indexData(), model.indexCount());
    const double volume = computeVolume(model.vertexData(), model.indexData(), model.indexCount(),
                                        model.bounds().center());
    return ModelMeasures{area, volume};
}

}  // namespace stlmesh
