#pragma once

// How the mesh's triangles are drawn: filled, as their edges, or as their
// corners. Lines and points are drawn without the depth test and culling, so
// hidden and back-facing parts show.
enum class PolygonStyle { fill, line, point };

// The style after `style` in the order fill, line, point, then fill again.
PolygonStyle nextPolygonStyle(PolygonStyle style);

// Sets the GL polygon mode, depth test and culling for `style`. Needs a
// current context.
void applyPolygonStyle(PolygonStyle style);
