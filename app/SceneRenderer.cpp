#include "SceneRenderer.h"

#include <GL/freeglut.h>

#include "AppState.h"
#include "BufferObjects.h"
#include "DefaultModel.h"
#include "DefectView.h"
#include "ModelPreview.h"
#include "ModelReload.h"
#include "Scene.h"
#include "SimplifiedLevel.h"
#include "Startup.h"
#include "TextOverlay.h"

namespace {

void advanceSpin() {
    const float nowMillis = float(appTimer.elapsedMilliseconds());
    appState.spinAngle += (nowMillis - appState.lastFrameMillis) * 0.02f;
    appState.lastFrameMillis = nowMillis;
}

// The one place that picks how the mesh reaches the GL.
MeshSource meshSource(bool simplified) {
    if (appState.colorsVisible && !appState.colorMesh.empty()) return appState.colorMesh.source();
    if (simplified) return simplifiedLevelSource();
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
    // Start-up leaves them for now, once the model is on screen.
    uploadSeparateBuffer();
    startWholeRead();
}

void renderFrame() {
    advanceSpin();
    SceneView view = currentView();
    // A preview's gaps are covered by splats at the corners of the faces
    // turned to the viewer, under the depth test and culling of the fill.
    const bool splats = previewShown() && appState.polygonStyle == PolygonStyle::fill;
    if (splats) {
        view.pointSize = float(previewSplatSize());
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    }
    const bool simplified = drawSimplifiedLevelNow(appTimer.elapsedSeconds());
    drawScene(view, appState.model.bounds(), meshSource(simplified));
    if (splats) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    drawModelDefects(view);
    drawOverlay();
    if (showsNoModelHint()) drawCentredLines(noModelLines, noModelLineCount);
}

void onIdle() {
    if (previewShown())
        showWholeModelWhenRead();
    else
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
