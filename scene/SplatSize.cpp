/*
 * Measures how far apart the sample's triangles lie on screen and rounds that to a whole splat
 * width. One pass over the index array gives a mean edge in model units, which the model's framing
 * turns into pixels.
 */
#include "SplatSize.h"

#include <algorithm>
#include <cmath>

#include <stlmesh/StlModel.h>

#include "ModelFrame.h"

using stlmesh::StlModel;

namespace {

// The mean longest edge of the model's triangles, in model units.
double meanLongestEdge(const StlModel& model) {
    const float* vertices = model.vertexData();
    const uint32_t* indices = model.indexData();
    double sum = 0.0;
    for (uint32_t t = 0; t < model.triangleCount(); ++t) {
        double longest = 0.0;
        for (int edge = 0; edge < 3; ++edge) {
            const float* a = vertices + 3 * size_t(indices[3 * t + uint32_t(edge)]);
            // The remainder applies to the corner number alone, so edge 2 joins corner 2 back to
            // corner 0 of the same triangle.
            const float* b = vertices + 3 * size_t(indices[3 * t + uint32_t(edge + 1) % 3]);
            const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            longest = std::max(longest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        sum += longest;
    }
    return model.triangleCount() == 0 ? 0.0 : sum / model.triangleCount();
}

}  // namespace

int splatSizeFor(const StlModel& sample, double spread, int pictureHeight) {
    const ModelFrame frame = computeModelFrame(sample.bounds());
    // tan 30 degrees is 1 / sqrt(3).
    const double pixelsPerUnit = pictureHeight * std::sqrt(3.0) / (2.0 * frame.viewDistance);
    // Each sampled triangle stands for `spread` triangles of area, so lengths grow by its root: a
    // spread of 4 doubles the gap.
    const double gap = meanLongestEdge(sample) * pixelsPerUnit * std::sqrt(spread);
    // The finite test comes first because converting NaN or infinity to int is undefined. A gap of
    // 2.1 gives 3, and a gap of 0 is raised to 1.
    return std::isfinite(gap) ? std::clamp(int(std::ceil(gap)), 1, 8) : 1;
}
