#include "SceneRenderer.h"

#include <GL/freeglut.h>

#include "AppState.h"
#include "BufferObjects.h"
#include "DefaultModel.h"
#include "DefectView.h"
#include "ModelReload.h"
#include "Scene.h"
#include "Startup.h"
#include "TextOverlay.h"

namespace {

void advanceSpin() {
    const float nowMillis = float(appTimer.elapsedMilliseconds());
    appState.spinAngle += (nowMillis - appState.lastFrameMillis) * 0.02f;
    appState.lastFrameMillis = nowMillis;
}

// The one place that picks how the mesh reaches the GL.
MeshSource meshSource() {
    if (appState.colorsVisible && !appState.colorMesh.empty()) return appState.colorMesh.source();
    if (appState.vboEnabled) return bufferObjectSource();
    return clientArrays(appState.model, appState.interleavedEnabled);
}

SceneView currentView() {
    return {{appState.modelCenter, appState.modelRadius, appState.viewDistance},
            appState.tiltAngle,
            appState.turnAngle + appState.spinAngle,
            appState.axesVisible,
            1.0f};
}

}  // namespace

void prepareFacetColors() {
    // The material the viewer leaves is GL's default, diffuse 0.8 grey.
    appState.colorMesh.build(appState.model, stlmesh::FacetColor{204, 204, 204, 255});
}

void onDisplay() {
    renderFrame();
    glutSwapBuffers();
    // Start-up leaves it for now, once the model is on screen.
    uploadSeparateBuffer();
}

void renderFrame() {
    advanceSpin();
    const SceneView view = currentView();
    drawScene(view, appState.model.bounds(), meshSource());
    drawModelDefects(view);
    drawOverlay();
    if (showsNoModelHint()) drawCentredLines(noModelLines, noModelLineCount);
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
    applyPerspective(appState.windowWidth, appState.windowHeight, appState.modelRadius);
}

void setOrthoProjection() {
    glViewport(0, 0, appState.windowWidth, appState.windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, appState.windowWidth, 0.0, appState.windowHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void enterMainLoop() {
    appTimer.start();
    appState.lastFrameMillis = 0.0f;
    glutMainLoop();
}
