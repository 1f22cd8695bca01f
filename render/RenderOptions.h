#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PolygonStyle.h"

// A colour with 8-bit channels; alpha 255 is opaque.
struct Rgba {
    uint8_t r, g, b, a;
};

// How a picture is lit and finished.
enum class PictureLook {
    // The viewer's own picture, pixel for pixel: one light from the eye,
    // back faces culled, the default material, aliased edges.
    viewer,
    // For people to look at: a key and a fill light placed from the camera,
    // both sides of every face lit and none culled (but the back faces of a
    // closed model, which its front faces hide), a light neutral material,
    // anti-aliased edges.
    presentation,
};

// How a presentation smooths its edges. Multisampling uses the samples of
// the GL where it has them (else four passes a fraction of a pixel apart).
// Supersampling (for pictures up to 1024 pixels a side; larger ones are
// multisampled) draws one pass at twice the width and height, single
// sampled, and averages each 2x2 block: on a software GL a dense mesh is
// drawn in about two thirds of the time (a 1M-triangle thumbnail at 256 px:
// 0.65x, 74 MiB less peak memory), since neither multisampled rasterizing
// nor the resolve is paid for. Lines are drawn as wide as at the picture's
// own size, so half as wide in the picture.
enum class EdgeSmoothing { multisample, supersample };

// What a picture of a model looks like. The camera is framed from the
// model's box as the viewer frames it at start-up, then tilted and turned.
struct RenderOptions {
    int width = 800;  // pixels
    int height = 600;
    PolygonStyle style = PolygonStyle::fill;
    bool axesVisible = true;
    float tiltAngle = 0.0f;  // degrees; positive looks from above
    float turnAngle = 0.0f;  // degrees about the model's vertical (+Z) axis
    Rgba background{0, 0, 0, 255};
    // A soft vertical gradient behind the model instead of `background`.
    bool softBackground = false;
    PictureLook look = PictureLook::viewer;
    EdgeSmoothing edgeSmoothing = EdgeSmoothing::multisample;
    // The colours of a file that has them (StlModel::facetColors), or the
    // material alone.
    bool facetColors = true;
    // 0: the triangles as `style` says. Otherwise the corners of the front
    // faces as lit squares of this many pixels, hidden behind nearer ones:
    // a sample of a dense mesh leaves most pixels between its triangles
    // empty, but its corners still cover the surface.
    int splatSize = 0;
};

// The largest width or height of a picture, the GL's usual viewport limit.
constexpr int largestPictureSide = 16384;

// A view named on the command line, as tilt and turn of RenderOptions.
struct NamedView {
    const char* name;
    float tiltAngle;
    float turnAngle;
};

// iso, front, back, left, right, top, bottom. The viewer's start-up camera
// (tilt 0, turn 0) looks at the model from +Y, so "back"; front looks from
// -Y with +X to the right, top from +Z with +X right and +Y up, and iso from
// the front-right-top corner direction (1, -1, 1).
const std::vector<NamedView>& namedViews();

// Sets the tilt and turn of `options` to those of the view called `name`;
// false, leaving them alone, for a name not in namedViews().
bool applyNamedView(const std::string& name, RenderOptions& options);

// A drawing mode named on the command line, as the style of RenderOptions.
struct NamedMode {
    const char* name;
    PolygonStyle style;
};

// fill, wire, points: the triangles filled, their edges, their corners.
const std::vector<NamedMode>& namedModes();

// Sets the style of `options` to that of the mode called `name`; false,
// leaving it alone, for a name not in namedModes().
bool applyNamedMode(const std::string& name, RenderOptions& options);

// A colour name (black, white, grey, transparent) or #RRGGBB or #RRGGBBAA in
// hexadecimal digits of either case. Returns false, leaving `color` alone,
// for anything else.
bool parseColor(const std::string& text, Rgba& color);
