#include "Startup.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <iostream>

#include "AppState.h"
#include "BufferObjects.h"
#include "KeyBindings.h"
#include "ModelReport.h"
#include "MouseControl.h"
#include "SceneRenderer.h"
#include "VsyncControl.h"

int setUpWindow(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(appState.windowWidth, appState.windowHeight);
    glutInitWindowPosition(100, 100);
    const int windowId = glutCreateWindow(argv[0]);
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKeyboard);
    glutMouseFunc(onMouseButton);
    glutMotionFunc(onMouseDrag);
    return windowId;
}

const char* chooseModelPath(int argc, char** argv) {
    return argc == 2 ? argv[1] : "debugger_50k.stl";
}

void loadModel(int argc, char** argv) {
    appTimer.start();
    appState.model.read(chooseModelPath(argc, argv));
    appState.model.printSummary();
    appTimer.stop();
    printLoadReport(std::cout, appTimer.elapsedSeconds(), appState.model);
}

ModelFrame placeCamera() {
    const ModelFrame frame = computeModelFrame(appState.model.bounds());
    appState.modelCenter = frame.center;
    appState.modelRadius = frame.radius;
    appState.viewDistance = frame.viewDistance;
    return frame;
}

int runViewer(int argc, char** argv) {
    resetAppState(argc, argv);
    setUpWindow(argc, argv);
    setUpGlState();
    // After the model exists and before anything drawn registers its own
    // exit-time state, so the buffers go before the model at exit.
    std::atexit(onExit);
    loadModel(argc, argv);
    printModelFrame(std::cout, placeCamera());
    setUpBufferObjects();
    disableVsync();
    enterMainLoop();
    return 0;
}
