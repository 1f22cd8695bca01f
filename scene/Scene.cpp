#include "Scene.h"

#include <GL/glu.h>

#include "PlatformGl.h"

using stlmesh::BoundingBox;

namespace {

// The Z axis is 1.2 times the full box height, X and Y 1.2 times the half
// extents, all starting at the model's own origin.
void drawBoxAxes(const BoundingBox& box) {
    drawAxes((box.maxX - box.minX) * 0.5f * 1.2f, (box.maxY - box.minY) * 0.5f * 1.2f,
             (box.maxZ - box.minZ) * 0.5f * 1.2f * 2.0f);
}

}  // namespace

// Two fixed rotations put the model's +Z up the screen and +Y toward the
// viewer; the turn then rotates it about that vertical axis through its
// centre, and the tilt about the screen's horizontal axis.
void applySceneCamera(const SceneView& view) {
    glTranslatef(0.0f, 0.0f, -view.frame.viewDistance);
    glRotatef(view.tiltAngle, 1.0f, 0.0f, 0.0f);
    glRotatef(view.turnAngle, 0.0f, 1.0f, 0.0f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-view.frame.center.x, -view.frame.center.y, -view.frame.center.z);
}

void applyPerspective(int width, int height, float modelRadius) {
    // A minimised window reports height 0; an aspect of 1 then keeps the
    // projection finite until the window comes back.
    const int aspectHeight = height > 0 ? height : 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, float(width) / float(aspectHeight), 0.1f * modelRadius,
                   1000.0f * modelRadius);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawScene(const SceneView& view, const BoundingBox& box, const MeshSource& mesh) {
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    applySceneCamera(view);
    if (view.axesVisible) drawBoxAxes(box);
    glPointSize(view.pointSize);
    drawMesh(mesh);
    glPointSize(1.0f);
    glPopMatrix();
}

void drawAxes(float lengthX, float lengthY, float lengthZ) {
    const float ends[3][3] = {{lengthX, 0.0f, 0.0f}, {0.0f, lengthY, 0.0f}, {0.0f, 0.0f, lengthZ}};
    const float colors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_LIGHTING);
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    for (int axis = 0; axis < 3; ++axis) {
        glColor3f(colors[axis][0], colors[axis][1], colors[axis][2]);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(ends[axis][0], ends[axis][1], ends[axis][2]);
    }
    glEnd();
    glLineWidth(1.0f);
    glPointSize(5.0f);
    glBegin(GL_POINTS);
    for (int axis = 0; axis < 3; ++axis) {
        glColor3f(colors[axis][0], colors[axis][1], colors[axis][2]);
        glVertex3f(ends[axis][0], ends[axis][1], ends[axis][2]);
    }
    glEnd();
    glPointSize(1.0f);
    glEnable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
}
