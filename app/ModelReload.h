#pragma once

#include <stlmesh/StlModel.h>

// Reading the model again while the viewer runs: on demand (the R key) and
// by itself when the file changes on disk. A reload that succeeds prints the
// start-up report again, refits the camera to the new box (keeping the
// user's orbit, toggles and zoom relative to the model) and uploads the
// buffers again; one that fails keeps the previous mesh on screen and says
// why on standard error. A file that reads but holds no model (empty, or a
// binary file shorter than its count: an exporter rewriting it in place) is
// not ready: the mesh on screen stays, the file is read again once it has
// looked the same for a look interval, and only if it is still not ready is
// that said, once ("stlview: PATH: not ready: REASON; the model shown
// stays"); R says it at once.

// Prints the failed read on standard error as "stlview: PATH: TEXT", TEXT
// being the model's errorText() (what failed and the system's reason) and
// PATH escaped as shownName() does.
void reportReadFailure(const stlmesh::StlModel& model);

// Start-up, just before the first read: the path every reload reads, and how
// the file looks before that read, so a change during the read is noticed.
void watchModelFile(const char* path);

// Reads the watched file into appState.model now, whether or not it changed.
// Needs the window's context (the buffers are uploaded again). Returns
// whether the model was replaced. While a preview is shown it does nothing
// and returns false: the whole file is being read already.
bool reloadModel();

// Idle work: at most twice a second, looks at the watched file and reloads
// it when its modification time or size (or its presence) differs from what
// the last read saw, or when it was not ready and has not changed since.
// `nowSeconds` is the animation clock.
void reloadModelWhenChanged(double nowSeconds);
