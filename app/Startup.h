#pragma once

#include <stlmesh/ModelMeasures.h>

#include "ModelFrame.h"
#include "SceneGlState.h"

// The viewer's start-up: one window, the fixed GL state and light, the model
// load and its report, then the main loop.

// Initialises the toolkit with a copy of argc (so the toolkit removing its own
// options never changes the count the caller tests), opens the 500 x 500
// double-buffered RGBA window with depth and stencil at (100, 100), titled
// argv[0], and registers the display, idle, reshape, keyboard, mouse and
// drag callbacks. Returns the window id; the window's context is current.
int setUpWindow(int argc, char** argv);

// argv[1] when there is exactly one argument, else the default model
// (DefaultModel.h): STLVIEW_DEFAULT_MODEL (which the build sets) from the
// working directory, else the installed copy, else that name all the same
// (which then fails to read, and is watched for in case it appears).
const char* chooseModelPath(int argc, char** argv);

// Starts the load stopwatch and reads the model from the chosen path
// (readWholeOrSample). Read whole: prints the summary, stops the stopwatch
// and returns true with its seconds in `loadSeconds` for the load report,
// which the caller prints (finishStartUp). A failed read prints its error
// text on standard error; the model as the read left it is summarised all
// the same, and the window opens, so nothing else changes. A sample of a
// large STL file is shown as the preview while the whole file is read on a
// thread (ModelPreview.h): false is returned and nothing printed yet. The
// path is watched for changes from here on. With no file named and no
// default model anywhere, a hint on how to open one replaces the error.
bool loadModel(int argc, char** argv, double& loadSeconds);

// The start-up's steps once the model is read whole: camera and projection
// placed on it, the buffers uploaded (the measures taken beside the upload
// unless given), the load, frame and support lines of the report, and
// v-sync switched off where the driver allows.
void finishStartUp(double loadSeconds, const stlmesh::ModelMeasures* measures);

// Whether the window says how to open a model: there was none to open at
// start and none has been read since.
bool showsNoModelHint();

// Derives centre, radius and camera distance from the model's box, stores
// them in appState and returns them for the report.
ModelFrame placeCamera();

// The whole start-up sequence; returns 0 only if the main loop returns. The
// usage or version, when the command line asks for one, is printed instead
// and 0 returned before any window. Without a display a hint comes first on
// standard error, then the toolkit ends the process with status 1.
int runViewer(int argc, char** argv);
