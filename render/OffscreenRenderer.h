#pragma once

#include <string>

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

    const std::string& error() const { return context.error(); }

private:
    // One pass at twice the size, each 2x2 block averaged into a pixel.
    bool renderSupersampled(const stlmesh::StlModel& model, const MeshSource& mesh,
                            const RenderOptions& options, RgbaImage& picture);
    // Draws the whole scene once, moved by a fraction of a pixel.
    void drawPass(const stlmesh::StlModel& model, const MeshSource& mesh,
                  const RenderOptions& options, float offsetX, float offsetY);
    bool openFor(int width, int height, int samples);

    OffscreenContext context;
    int openWidth = 0;
    int openHeight = 0;
    int openSamples = 0;
};
