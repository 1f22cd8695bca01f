#include "OffscreenRenderer.h"

#include <algorithm>
#include <vector>

#include <stlmesh/StlModel.h>

#include "BackFaceCulling.h"
#include "FacetColorMesh.h"
#include "MeshSource.h"
#include "PlatformGl.h"
#include "PresentationLook.h"
#include "Scene.h"
#include "SceneGlState.h"

using stlmesh::BoundingBox;
using stlmesh::FacetColor;
using stlmesh::StlModel;

namespace {

// Samples per pixel asked of a multisampled context.
constexpr int kPresentationSamples = 4;

struct Offset {
    float x, y;  // pixels
};

// Where no multisampling is offered, the picture is the mean of passes
// drawn a fraction of a pixel apart: four samples on a rotated grid, as a
// multisampled buffer places them.
const Offset supersampleOffsets[] = {
    {-0.375f, -0.125f}, {0.125f, -0.375f}, {0.375f, 0.125f}, {-0.125f, 0.375f}};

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

// Filled faces of a presentation whose back faces are all hidden are drawn
// with them culled; a picture of them would not change.
bool cullsHiddenBackFaces(const RenderOptions& options) {
    return options.look == PictureLook::presentation && options.style == PolygonStyle::fill &&
           options.splatSize == 0;
}

// The splats keep the depth test and culling of the filled style, so only
// the corners of faces turned to the viewer and not hidden show. A
// presentation culls nothing else unless its back faces are hidden anyway:
// the inside of an open model shows. With them culled only front faces are
// lit, which lights them as two-sided lighting does.
void applyStyle(const RenderOptions& options, bool backFacesHidden) {
    if (options.splatSize == 0) {
        applyPolygonStyle(options.style);
        if (options.look != PictureLook::presentation) return;
        if (backFacesHidden && cullsHiddenBackFaces(options)) {
            glEnable(GL_CULL_FACE);
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        return;
    }
    applyPolygonStyle(PolygonStyle::fill);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
}

// Moves the picture by a fraction of a pixel: a translation in clip space
// before the perspective.
void offsetProjection(const Offset& offset, int width, int height) {
    GLfloat projection[16];
    glMatrixMode(GL_PROJECTION);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glLoadIdentity();
    glTranslatef(2.0f * offset.x / float(width), 2.0f * offset.y / float(height), 0.0f);
    glMultMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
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

// A multisampled buffer resolves to colours weighted by coverage, the
// background's included; with a transparent background they are divided
// by their alpha again, as a PNG stores colour.
void unweightColors(RgbaImage& picture) {
    for (size_t at = 0; at < picture.pixels.size(); at += 4) {
        uint8_t* pixel = &picture.pixels[at];
        if (pixel[3] == 255 || pixel[3] == 0) continue;
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] =
                uint8_t(std::min(255, (pixel[channel] * 255 + pixel[3] / 2) / pixel[3]));
    }
}

// Sums of alpha-weighted colour and of alpha over several passes.
class PassMean {
public:
    explicit PassMean(const RgbaImage& shape) : sums(shape.pixels.size(), 0) {}

    void add(const RgbaImage& pass) {
        for (size_t at = 0; at < sums.size(); at += 4) {
            const uint32_t alpha = pass.pixels[at + 3];
            for (size_t channel = 0; channel < 3; ++channel)
                sums[at + channel] += pass.pixels[at + channel] * alpha;
            sums[at + 3] += alpha;
        }
        ++passes;
    }

    void writeTo(RgbaImage& picture) const {
        for (size_t at = 0; at < sums.size(); at += 4) {
            const uint32_t alpha = sums[at + 3];
            for (size_t channel = 0; channel < 3; ++channel)
                picture.pixels[at + channel] =
                    alpha == 0 ? 0 : uint8_t((sums[at + channel] + alpha / 2) / alpha);
            picture.pixels[at + 3] = uint8_t((alpha + passes / 2) / passes);
        }
    }

private:
    std::vector<uint32_t> sums;
    uint32_t passes = 0;
};

// Each pixel of `picture` is the mean of the 2x2 block of `doubled` under
// it, colours weighted by alpha as PassMean weighs them.
void averageBlocks(const RgbaImage& doubled, RgbaImage& picture) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint32_t sums[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* sample =
                        &doubled.pixels[(size_t(2 * y + dy) * size_t(doubled.width) +
                                         size_t(2 * x + dx)) *
                                        4];
                    for (int channel = 0; channel < 3; ++channel)
                        sums[channel] += uint32_t(sample[channel]) * sample[3];
                    sums[3] += sample[3];
                }
            }
            uint8_t* pixel = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] =
                    sums[3] == 0 ? 0 : uint8_t((sums[channel] + sums[3] / 2) / sums[3]);
            pixel[3] = uint8_t((sums[3] + 2) / 4);
        }
    }
}

// The largest side supersampled in one pass; larger pictures are
// multisampled. Twice this stays within the screens over which a hidden
// window's pixels are drawn on Windows, and within a few MiB of pixels.
constexpr int largestSupersampledSide = 1024;

bool supersamplesInOnePass(const RenderOptions& options) {
    return options.look == PictureLook::presentation &&
           options.edgeSmoothing == EdgeSmoothing::supersample &&
           options.width <= largestSupersampledSide && options.height <= largestSupersampledSide;
}

// One small triangle in the unit box: drawn (or culled) like a model, it
// makes the GL compile the programs a picture of one needs.
const GLfloat warmUpCorners[] = {-1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f};
const GLfloat warmUpNormals[] = {-0.3f, -0.6f, 0.7f, -0.3f, -0.6f, 0.7f, -0.3f, -0.6f, 0.7f};
const GLuint warmUpIndices[] = {0, 1, 2};

MeshSource warmUpTriangle() {
    return {0, 0, warmUpCorners, warmUpNormals, 0, warmUpIndices, 3};
}

BoundingBox warmUpBox() {
    return pictureBox(BoundingBox{}, 0);
}

// The viewer's material is GL's default, diffuse 0.8 grey.
FacetColor plainColorOf(PictureLook look) {
    return look == PictureLook::presentation ? presentationMaterialColor()
                                             : FacetColor{204, 204, 204, 255};
}

}  // namespace

bool OffscreenRenderer::render(StlModel& model, const RenderOptions& options, RgbaImage& picture) {
    FacetColorMesh colored;
    if (options.facetColors) colored.build(model, plainColorOf(options.look));
    const MeshSource source = colored.empty() ? clientArrays(model, true) : colored.source();
    const bool backFacesHidden = cullsHiddenBackFaces(options) && backFacesAreHidden(model);
    return drawPicture({pictureBox(model.bounds(), model.triangleCount()), source, backFacesHidden},
                       options, picture);
}

bool OffscreenRenderer::prepare(const RenderOptions& options, const std::atomic<bool>& modelRead) {
    if (shapeFor(options) == openShape) return true;
    if (!openFor(shapeFor(options))) return false;
    RgbaImage picture;
    // The GL compiles a picture with culled back faces apart from one without.
    for (bool backFacesHidden : {false, true}) {
        if (modelRead || (backFacesHidden && !cullsHiddenBackFaces(options))) break;
        drawPicture({warmUpBox(), warmUpTriangle(), backFacesHidden}, options, picture);
    }
    return true;
}

bool OffscreenRenderer::drawPicture(const PictureMesh& mesh, const RenderOptions& options,
                                    RgbaImage& picture) {
    if (!openFor(shapeFor(options))) return false;
    if (supersamplesInOnePass(options)) return drawSupersampled(mesh, options, picture);
    if (options.look != PictureLook::presentation) {
        drawPass(mesh, options, 0.0f, 0.0f);
        picture = readFramebuffer(options.width, options.height);
        setAlphaFromStencil(picture, options.background.a);
        return true;
    }
    if (context.sampleCount() > 1) {
        context.beginDrawing();
        glEnable(GL_MULTISAMPLE);
        drawPass(mesh, options, 0.0f, 0.0f);
        glDisable(GL_STENCIL_TEST);
        context.resolve();
        picture = readFramebuffer(options.width, options.height);
        unweightColors(picture);
        return true;
    }
    picture = RgbaImage{options.width, options.height, {}};
    picture.pixels.resize(size_t(options.width) * size_t(options.height) * 4);
    PassMean mean(picture);
    for (const Offset& offset : supersampleOffsets) {
        drawPass(mesh, options, offset.x, offset.y);
        RgbaImage pass = readFramebuffer(options.width, options.height);
        setAlphaFromStencil(pass, options.softBackground ? 255 : options.background.a);
        mean.add(pass);
    }
    mean.writeTo(picture);
    return true;
}

bool OffscreenRenderer::drawSupersampled(const PictureMesh& mesh, const RenderOptions& options,
                                         RgbaImage& picture) {
    RenderOptions doubled = options;
    doubled.width = 2 * options.width;
    doubled.height = 2 * options.height;
    doubled.splatSize = 2 * options.splatSize;
    drawPass(mesh, doubled, 0.0f, 0.0f);
    RgbaImage pass = readFramebuffer(doubled.width, doubled.height);
    setAlphaFromStencil(pass, options.softBackground ? 255 : options.background.a);
    picture = RgbaImage{options.width, options.height, {}};
    picture.pixels.resize(size_t(options.width) * size_t(options.height) * 4);
    averageBlocks(pass, picture);
    return true;
}

void OffscreenRenderer::drawPass(const PictureMesh& mesh, const RenderOptions& options,
                                 float offsetX, float offsetY) {
    const BoundingBox& box = mesh.box;
    const float pointSize = options.splatSize > 0 ? float(options.splatSize) : 1.0f;
    const SceneView view{computeModelFrame(box), options.tiltAngle, options.turnAngle,
                         options.axesVisible, pointSize};
    setUpGlState();
    if (options.look == PictureLook::presentation) applyPresentationLighting();
    clearTo(options.softBackground ? Rgba{0, 0, 0, 255} : options.background);
    applyStyle(options, mesh.backFacesHidden);
    applyPerspective(options.width, options.height, view.frame.radius);
    if (offsetX != 0.0f || offsetY != 0.0f)
        offsetProjection(Offset{offsetX, offsetY}, options.width, options.height);
    markDrawnPixels();
    drawScene(view, box, mesh.source);
    if (options.softBackground) drawSoftBackground();
}

OffscreenRenderer::ContextShape OffscreenRenderer::shapeFor(const RenderOptions& options) {
    if (supersamplesInOnePass(options)) return {2 * options.width, 2 * options.height, 0};
    const bool presentation = options.look == PictureLook::presentation;
    return {options.width, options.height, presentation ? kPresentationSamples : 0};
}

bool OffscreenRenderer::openFor(const ContextShape& shape) {
    if (shape == openShape) return true;
    openShape = ContextShape{};
    if (!context.open(shape.width, shape.height, shape.samples)) return false;
    openShape = shape;
    return true;
}
