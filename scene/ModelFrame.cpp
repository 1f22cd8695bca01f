#include "ModelFrame.h"

#include <cmath>

ModelFrame computeModelFrame(const BoundingBox& box) {
    ModelFrame frame;
    frame.center = {(box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f,
                    (box.minZ + box.maxZ) * 0.5f};
    const float hx = (box.maxX - box.minX) * 0.5f;
    const float hy = (box.maxY - box.minY) * 0.5f;
    const float hz = (box.maxZ - box.minZ) * 0.5f;
    frame.radius = std::sqrt(hx * hx + hy * hy + hz * hz);
    frame.viewDistance = 2.0f * frame.radius;
    return frame;
}
