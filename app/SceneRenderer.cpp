#include "SceneRenderer.h"

#include <GL/freeglut.h>

#include "AppState.h"
#include "BufferObjects.h"
#include "ModelReload.h"
#include "TextOverlay.h"

namespace {

void advanceSpin() {
    const float nowMillis = float(appTimer.elapsedMilliseconds());
    appState.spinAngle += (nowMillis - appState.lastFrameMillis) * 0.02f;
    appState.lastFrameMillis = nowMillis;
}

// Two fixed rotations put the model's +Z up the screen and +Y toward the
// viewer; the user's turn and the spin then rotate it about that vertical
// axis through its centre.
void applyCamera() {
    glTranslatef(0.0f, 0.0f, -appState.viewDistance);
    glRotatef(appState.tiltAngle, 1.0f, 0.0f, 0.0f);
    glRotatef(appState.turnAngle + appState.spinAngle, 0.0f, 1.0f, 0.0f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-appState.modelCenter.x, -appState.modelCenter.y, -appState.modelCenter.z);
}

// The Z axis is 1.2 times the full box height, X and Y 1.2 times the half
// extents, all starting at the model's own origin.
void drawModelAxes() {
    const BoundingBox& box = appState.model.bounds();
    drawAxes((box.maxX - box.minX) * 0.5f * 1.2f, (box.maxY - box.minY) * 0.5f * 1.2f,
             (box.maxZ - box.minZ) * 0.5f * 1.2f * 2.0f);
}

// The one place that picks how the mesh reaches the GL.
void drawMesh() {
    if (appState.vboEnabled) {
        drawMeshFromBuffers();
    } else {
        drawMeshFromClientArrays();
    }
}

}  // namespace

void onDisplay() {
    renderFrame();
    glutSwapBuffers();
}

void renderFrame() {
    advanceSpin();
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    applyCamera();
    if (appState.axesVisible) drawModelAxes();
    drawMesh();
    drawStatusText();
    drawFrameRate();
    glPopMatrix();
}

void onIdle() {
    reloadModelWhenChanged(appTimer.elapsedSeconds());
    glutPostRedisplay();
}

void onReshape(int width, int height) {
    appState.windowWidth = width;
    appState.windowHeight = height;
    setPerspectiveProjection();
}

void setPerspectiveProjection() {
    // A minimised window reports height 0; an aspect of 1 then keeps the
    // projection finite until the window comes back.
    const int aspectHeight = appState.windowHeight > 0 ? appState.windowHeight : 1;
    glViewport(0, 0, appState.windowWidth, appState.windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, float(appState.windowWidth) / float(aspectHeight),
                   0.1f * appState.modelRadius, 1000.0f * appState.modelRadius);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setOrthoProjection() {
    glViewport(0, 0, appState.windowWidth, appState.windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, appState.windowWidth, 0.0, appState.windowHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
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

void drawMeshFromClientArrays() {
    StlModel& model = appState.model;
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (appState.interleavedEnabled) {
        const float* interleaved = model.interleavedData();
        glVertexPointer(3, GL_FLOAT, model.stride(), interleaved);
        glNormalPointer(GL_FLOAT, model.stride(), interleaved + 3);
    } else {
        glNormalPointer(GL_FLOAT, 0, model.normalData());
        glVertexPointer(3, GL_FLOAT, 0, model.vertexData());
    }
    glDrawElements(GL_TRIANGLES, GLsizei(model.indexCount()), GL_UNSIGNED_INT, model.indexData());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void enterMainLoop() {
    appTimer.start();
    appState.lastFrameMillis = 0.0f;
    glutMainLoop();
}
