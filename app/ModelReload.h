#pragma once

#include <stlmesh/StlModel.h>

// Reading the model again while the viewer runs: on demand (the R key) and
// by itself when the file changes on disk. A reload that succeeds prints the
// start-up report again, refits the camera to the new box (keeping the
// user's orbit, toggles and zoom relative to the model) and uploads the
// buffers again; one that fails keeps the previous mesh on screen and says
// why on standard error.

// Prints the model's error text on standard error as "stlview: TEXT".
void reportReadFailure(const stlmesh::StlModel& model);

// Start-up, just before the first read: the path every reload reads, and how
// the file looks before that read, so a change during the read is noticed.
void watchModelFile(const char* path);

// Reads the watched file into appState.model now, whether or not it changed.
// Needs the window's context (the buffers are uploaded again). Returns
// whether the read succeeded.
bool reloadModel();

// Idle work: at most twice a second, looks at the watched file and reloads
// it when its modification time or size (or its presence) differs from what
// the last read saw. `nowSeconds` is the animation clock.
void reloadModelWhenChanged(double nowSeconds);
