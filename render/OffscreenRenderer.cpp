#include "OffscreenRenderer.h"

#include <vector>

#include <stlmesh/StlModel.h>

#include "MeshSource.h"
#include "PlatformGl.h"
#include "Scene.h"
#include "SceneGlState.h"

using stlmesh::BoundingBox;
using stlmesh::computeModelFrame;
using stlmesh::StlModel;

namespace {

// Frames an empty model like the viewer's unit cube, so its picture shows
// the axes rather than a camera at an infinite distance.
BoundingBox pictureBox(const BoundingBox& box, uint32_t triangleCount) {
    if (triangleCount > 0) return box;
    BoundingBox unit;
    unit.minX = unit.minY = unit.minZ = -1.0f;
    unit.maxX = unit.maxY = unit.maxZ = 1.0f;
    return unit;
}

void clearTo(const Rgba& background) {
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f,
                 background.a / 255.0f);
}

// The splats keep the depth test and culling of the filled style, so only
// the corners of faces turned to the viewer and not hidden show.
void applyStyle(const RenderOptions& options) {
    if (options.splatSize == 0) {
        applyPolygonStyle(options.style);
        return;
    }
    applyPolygonStyle(PolygonStyle::fill);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
}

// Every pixel the scene draws is marked in the stencil buffer, so the
// picture's alpha does not depend on the context having destination alpha
// (Windows' pixel formats often have none).
void markDrawnPixels() {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

// Drawn pixels are opaque (the lit material and the axes are); the others
// keep the background's alpha.
void setAlphaFromStencil(RgbaImage& picture, uint8_t backgroundAlpha) {
    glDisable(GL_STENCIL_TEST);
    std::vector<uint8_t> drawn(size_t(picture.width) * size_t(picture.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                 drawn.data());
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = &drawn[size_t(picture.height - 1 - y) * size_t(picture.width)];
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* pixel = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
            pixel[3] = row[x] != 0 ? 255 : backgroundAlpha;
        }
    }
}

}  // namespace

bool OffscreenRenderer::render(StlModel& model, const RenderOptions& options, RgbaImage& picture) {
    if (!openFor(options.width, options.height)) return false;
    const MeshSource mesh = clientArrays(model, true);
    const BoundingBox box = pictureBox(model.bounds(), model.triangleCount());
    const float pointSize = options.splatSize > 0 ? float(options.splatSize) : 1.0f;
    const SceneView view{computeModelFrame(box), options.tiltAngle, options.turnAngle,
                         options.axesVisible, pointSize};
    setUpGlState();
    clearTo(options.background);
    applyStyle(options);
    applyPerspective(options.width, options.height, view.frame.radius);
    markDrawnPixels();
    drawScene(view, box, mesh);
    picture = readFramebuffer(options.width, options.height);
    setAlphaFromStencil(picture, options.background.a);
    return true;
}

bool OffscreenRenderer::openFor(int width, int height) {
    if (width == openWidth && height == openHeight) return true;
    openWidth = openHeight = 0;
    if (!context.open(width, height)) return false;
    openWidth = width;
    openHeight = height;
    return true;
}
