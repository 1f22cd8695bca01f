#pragma once

#include <atomic>
#include <string>

#include <stlmesh/BoundingBox.h>

#include "MeshSource.h"
#include "OffscreenContext.h"
#include "RenderOptions.h"
#include "RgbaImage.h"

namespace stlmesh {
class StlModel;
}

// Pictures of models drawn without a window: the viewer's scene (Scene.h) in
// an offscreen context, in the viewer's look or one made for people to look
// at (RenderOptions.h). A presentation is anti-aliased as its
// EdgeSmoothing says: multisampled where the context offers it, otherwise
// the mean of four passes a fraction of a pixel apart; or supersampled in
// one pass. One context serves every picture of the same size,
// so many files are drawn without making a context for each.
class OffscreenRenderer {
public:
    // Draws `model` with `options` into `picture` (options.width x height,
    // 1 to largestPictureSide each). A model without triangles gives the
    // background and axes of a unit box. Returns false with the reason in
    // error() when no offscreen context can be had. A model with facet
    // colours is drawn in them unless options.facetColors is false.
    bool render(stlmesh::StlModel& model, const RenderOptions& options, RgbaImage& picture);

    // Opens the context that pictures with `options` are drawn in and draws
    // a small triangle with them, so that the GL has compiled what such a
    // picture needs: meant to run while the model is read, so that render
    // then starts drawing at once. Draws nothing once `modelRead` is true
    // (the draw of the model compiles what it needs itself, and sooner).
    // Does nothing when the context is already open for such pictures.
    // Returns false as render does; render then tries again.
    bool prepare(const RenderOptions& options, const std::atomic<bool>& modelRead);

    const std::string& error() const { return context.error(); }

private:
    // The size and samples per pixel of the context a picture is drawn in.
    struct ContextShape {
        int width = 0;
        int height = 0;
        int samples = 0;
        bool operator==(const ContextShape& other) const {
            return width == other.width && height == other.height && samples == other.samples;
        }
    };
    static ContextShape shapeFor(const RenderOptions& options);

    // What a picture draws.
    struct PictureMesh {
        stlmesh::BoundingBox box;  // frames the camera
        MeshSource source;
        // Every back face lies behind a front face (backFacesAreHidden):
        // back faces are culled, and only front faces lit.
        bool backFacesHidden;
    };

    bool drawPicture(const PictureMesh& mesh, const RenderOptions& options, RgbaImage& picture);
    // One pass at twice the size, each 2x2 block averaged into a pixel.
    bool drawSupersampled(const PictureMesh& mesh, const RenderOptions& options,
                          RgbaImage& picture);
    // Draws the whole scene once, moved by a fraction of a pixel.
    void drawPass(const PictureMesh& mesh, const RenderOptions& options, float offsetX,
                  float offsetY);
    bool openFor(const ContextShape& shape);

    OffscreenContext context;
    ContextShape openShape;
};
