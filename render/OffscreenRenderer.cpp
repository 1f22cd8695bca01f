#include "OffscreenRenderer.h"

#include "PlatformGl.h"
#include "Scene.h"
#include "SceneGlState.h"
#include "StlModel.h"

namespace {

// Frames an empty model like the viewer's unit cube, so its picture shows
// the axes rather than a camera at an infinite distance.
BoundingBox pictureBox(const StlModel& model) {
    if (model.triangleCount() > 0) return model.bounds();
    BoundingBox unit;
    unit.minX = unit.minY = unit.minZ = -1.0f;
    unit.maxX = unit.maxY = unit.maxZ = 1.0f;
    return unit;
}

void clearTo(const Rgba& background) {
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f,
                 background.a / 255.0f);
}

}  // namespace

bool OffscreenRenderer::render(StlModel& model, const RenderOptions& options, RgbaImage& picture) {
    if (!openFor(options.width, options.height)) return false;
    const BoundingBox box = pictureBox(model);
    const SceneView view{computeModelFrame(box), options.tiltAngle, options.turnAngle,
                         options.axesVisible};
    setUpGlState();
    clearTo(options.background);
    applyPolygonStyle(options.style);
    applyPerspective(options.width, options.height, view.frame.radius);
    drawScene(view, box, clientArrays(model, true));
    glFinish();
    picture = readFramebuffer(options.width, options.height);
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
