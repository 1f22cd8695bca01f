#pragma once

#include <stlmesh/BoundingBox.h>

#include "MeshSource.h"
#include "ModelFrame.h"

// The picture of the model, drawn the same way by the viewer's window and by
// an offscreen context: camera, axes and mesh under the fixed state of
// SceneGlState.h and the polygon style last applied.

// How the model is seen: framed from its box, turned and tilted by the user.
struct SceneView {
    ModelFrame frame;
    float tiltAngle;  // degrees about the screen's horizontal axis
    float turnAngle;  // degrees about the model's vertical axis, spin included
    bool axesVisible;
    float pointSize;  // pixels, for the mesh drawn as points; the viewer's is 1
};

// Viewport of width x height pixels, 60-degree perspective with near and far
// planes at 0.1 and 1000 times `modelRadius`; a height of 0 (a minimised
// window) counts as 1. Leaves GL_MODELVIEW current and set to identity.
void applyPerspective(int width, int height, float modelRadius);

// Multiplies the model-view matrix by the camera of `view`: what drawScene
// draws the mesh under, for drawing more over it.
void applySceneCamera(const SceneView& view);

// Clears colour, depth and stencil, then draws the axes (when visible) and
// the mesh from `mesh` under the camera of `view`. Leaves the model-view
// matrix as it found it and the point size at 1.
void drawScene(const SceneView& view, const stlmesh::BoundingBox& box, const MeshSource& mesh);

// Red, green and blue axes from the origin along +X, +Y, +Z with a dot at each
// end, drawn through the depth test (they write depth) and unlit.
void drawAxes(float lengthX, float lengthY, float lengthZ);
