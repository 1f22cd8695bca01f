#pragma once

#include <stlmesh/Float3.h>
#include <stlmesh/StlModel.h>
#include <stlmesh/Stopwatch.h>

#include "FacetColorMesh.h"
#include "PlatformGl.h"
#include "PolygonStyle.h"

// Everything the viewer keeps between toolkit callbacks. GLUT callbacks carry
// no user pointer, so there is one process-wide record, `appState`.
struct AppState {
    stlmesh::StlModel model;
    stlmesh::Float3 modelCenter;
    float modelRadius;
    float viewDistance;
    float tiltAngle;        // degrees
    float turnAngle;        // degrees
    float spinAngle;        // degrees; never reset by resetAppState
    float lastFrameMillis;  // milliseconds
    bool leftButtonDown;
    bool rightButtonDown;
    float pointerX;  // window pixels, origin top-left
    float pointerY;
    int windowWidth;
    int windowHeight;
    PolygonStyle polygonStyle;
    bool axesVisible;
    bool colorsVisible;  // the file's facet colours, where it has them
    bool interleavedEnabled;
    bool vboAvailable;
    bool vboEnabled;
    // Whether a large model is drawn from its simplified level while the
    // mouse moves it (SimplifiedLevel.h), and when the last drag event came,
    // in seconds of appTimer.
    bool simplifyWhileMoving;
    double lastDragSeconds;
    GLuint interleavedBufferId;
    GLuint separateBufferId;
    GLuint indexBufferId;
    // The model laid out with its facet colours; empty without colours.
    FacetColorMesh colorMesh;
};

extern AppState appState;

// The load stopwatch: times the start-up read, then serves as the clock of
// the spin animation. Defined with `appState` so it is constructed before the
// model and destroyed after it.
extern stlmesh::Stopwatch appTimer;

// Writes the start-up defaults into `appState` (the spin angle and the frame
// clock stay as they are) and returns true. The arguments are not used.
bool resetAppState(int argc, char** argv);
