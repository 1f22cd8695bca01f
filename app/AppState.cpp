#include "AppState.h"

using stlmesh::Stopwatch;

// Both statics live in this one translation unit so that their order is
// defined: the stopwatch is constructed (and starts) first, then the model;
// at exit the model goes first and the stopwatch last. Every other field
// starts as zero-initialised storage until resetAppState.
Stopwatch appTimer;
AppState appState;

bool resetAppState(int /*argc*/, char** /*argv*/) {
    appState.leftButtonDown = false;
    appState.rightButtonDown = false;
    appState.windowWidth = 500;
    appState.windowHeight = 500;
    appState.pointerX = 0.0f;
    appState.pointerY = 0.0f;
    appState.tiltAngle = 0.0f;
    appState.turnAngle = 0.0f;
    appState.viewDistance = 10.0f;
    appState.modelRadius = 0.0f;
    appState.polygonStyle = PolygonStyle::fill;
    appState.axesVisible = true;
    appState.colorsVisible = true;
    appState.interleavedBufferId = 0;
    appState.separateBufferId = 0;
    appState.indexBufferId = 0;
    appState.vboEnabled = false;
    appState.vboAvailable = false;
    appState.interleavedEnabled = true;
    appState.simplifyWhileMoving = true;
    appState.lastDragSeconds = -1.0e9;
    return true;
}
