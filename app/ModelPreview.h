#pragma once

#include <cstdint>

#include <stlmesh/StlModel.h>
#include <stlmesh/Stopwatch.h>

#include "BackgroundRead.h"

// A picture at once from a large STL file: start-up reads an evenly spread
// sample of its triangles (the library's sampled read, which thumbnails
// draw too) and shows it as a preview, drawn filled as splats that cover the
// gaps the sample leaves, while the whole file is read on a thread. The
// window stays responsive meanwhile (orbit, zoom, keys); the overlay says a
// preview is shown. Once the whole model is read, the idle callback puts it
// on screen in the preview's place with the start-up report, whose lines
// are those of a start-up that read the file whole. Reloads wait until then.

// The triangles a preview samples: read in about 50 ms from a file of 20M
// in the page cache, and drawn in a few milliseconds as splats.
const uint32_t previewTriangles = 250000;

// Reads `path` for start-up into `model`: an STL file (by its name, as
// readMeshFile tells formats) of more than previewTriangles triangles gives
// the sample, and `spread` above 1 (StlModel::readSample); any other file is
// read whole, exactly as readMeshFile reads it, with `spread` 1. Under the
// slow-read notice either way. Returns whether the read succeeded.
bool readWholeOrSample(stlmesh::StlModel& model, const char* path, double& spread);

// appState.model holds a sample of `spread` file triangles per triangle:
// places the camera on it, uploads it and shows it as the preview from the
// next frame; `reader` will read the whole model (startWholeRead).
// `loadTimer`, running since just before the sample read, times the load for
// the report.
void startPreview(double spread, BackgroundRead::Reader reader,
                  const stlmesh::Stopwatch& loadTimer);

// Starts the whole read on a thread, once; the display callback calls it
// after the preview's first frame, which the read's threads would slow.
// Without a thread the whole model is read here and shown at once instead.
void startWholeRead();

// Whether the preview is on screen (the whole model not yet).
bool previewShown();

// The splat width in pixels the preview is drawn with while filled.
int previewSplatSize();

// Idle work while the preview is shown: once the whole read has ended, the
// model read replaces the preview (a failed read, like a failed start-up
// read, leaves an empty model and says why on standard error), its summary
// and the rest of the start-up report are printed, the camera is placed on
// it (keeping the user's orbit, and the zoom relative to the model) and it
// is uploaded (keeping the buffer-object toggle). Returns whether it did.
// Needs the window's context.
bool showWholeModelWhenRead();

// Blocks until the whole read has ended (at once without a preview).
void waitForWholeModel();
