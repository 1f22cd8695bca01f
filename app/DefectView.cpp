/*
 * Finds the defects of the loaded model, keeps them with a line of counts, and draws them over the
 * scene. The toggle only flips a flag; the search happens in the next draw that finds no stored
 * result. forgetModelDefects must follow each replacement of the model, or the old model's defects
 * would go on being drawn.
 */
#include "DefectView.h"

#include <string>

#include <stlmesh/MeshDefects.h>

#include "AppState.h"
#include "PlatformGl.h"

using stlmesh::findMeshDefects;
using stlmesh::Float3;
using stlmesh::MeshDefects;

namespace {

struct DefectView {
    bool shown = false;
    bool found = false;
    MeshDefects defects;
    std::string countText;
};

DefectView view;

const float kOpenEdgeColor[3] = {1.0f, 0.0f, 1.0f};
const float kNonManifoldEdgeColor[3] = {0.0f, 1.0f, 1.0f};
const float kMisorientedFacetColor[3] = {1.0f, 0.5f, 0.0f};

void findDefects() {
    // Set before the search, so that one that runs out of memory is not repeated every frame; only
    // forgetModelDefects clears it.
    view.found = true;
    if (!findMeshDefects(appState.model, view.defects)) {
        view.defects = MeshDefects();
        view.countText = "Defects: not enough memory to find them";
        return;
    }
    view.countText =
        "Open edges: " + std::to_string(view.defects.openEdgeCount()) +
        "  Non-manifold edges: " + std::to_string(view.defects.nonManifoldEdgeCount()) +
        "  Misoriented facets: " + std::to_string(view.defects.misorientedFacetCount());
}

void drawPrimitives(GLenum mode, const std::vector<Float3>& points, const float color[3]) {
    if (points.empty()) return;
    glColor3fv(color);
    // The stride of 0 relies on Float3 being exactly three packed floats. The address is read as
    // client memory only while no buffer is bound to GL_ARRAY_BUFFER.
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glDrawArrays(mode, 0, GLsizei(points.size()));
}

}  // namespace

void toggleDefectView() {
    view.shown = !view.shown;
}

void forgetModelDefects() {
    view.found = false;
    view.defects = MeshDefects();
    view.countText.clear();
}

void drawModelDefects(const SceneView& sceneView) {
    if (!view.shown) return;
    if (!view.found) findDefects();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_LINE_BIT |
                 GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    applySceneCamera(sceneView);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The negative offset pulls these facets slightly towards the viewer, so they win the depth
    // test against the same facets of the model.
    glPolygonOffset(-1.0f, -1.0f);
    drawPrimitives(GL_TRIANGLES, view.defects.misorientedFacets, kMisorientedFacetColor);
    // Set only after the facets are drawn, since those keep the depth test in force and stay
    // hidden behind nearer surfaces.
    glDepthFunc(GL_ALWAYS);
    glLineWidth(3.0f);
    drawPrimitives(GL_LINES, view.defects.openEdges, kOpenEdgeColor);
    drawPrimitives(GL_LINES, view.defects.nonManifoldEdges, kNonManifoldEdgeColor);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

const char* defectCountText() {
    // Between the toggle and the next draw the defects are shown but not yet found, and there is
    // no text to give.
    return view.shown && view.found ? view.countText.c_str() : nullptr;
}
