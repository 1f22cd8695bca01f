#pragma once

#include <cstdint>

#include "AppState.h"
#include "MeshSource.h"

// While the mouse orbits or zooms a large model, the viewer draws a coarse
// version of it, its simplified level (VertexClustering.h), so the picture
// follows the hand; when the mouse stops, the next frame is full detail
// again, pixel for pixel as without the level. The level is built on a
// thread after each load, from the model on screen, and uploaded into
// buffers of its own, so each of the four drawing paths draws it the way it
// draws the model. A model drawn with its facet colours is drawn in full
// detail throughout. One thread draws; the build only reads the model, which
// is why it is stopped before the model changes.

// Models of more triangles than this get a level; llvmpipe draws about 14
// frames a second at 1M triangles on a 500 x 500 window.
const uint32_t simplifiedLevelFrom = 500000;
// The level's size: orbiting a 20M-triangle torus on llvmpipe at 500 x 500
// the viewer drew 33 frames a second from it on a heavily loaded machine (71
// on a lighter load) against 0.7 (1.2) in full detail, with a picture
// within a few pixels of the full one.
const uint32_t simplifiedLevelTriangles = 200000;

// The time after the last drag event during which the mouse still counts as
// moving, so a frame that falls between two events of one drag stays coarse.
const double stillAfterSeconds = 0.1;

// Before appState.model changes or goes away: stops a build under way (it
// reads the model) and drops the level and its buffers, so the next frame
// builds the new model's. Needs the context when the level has buffers.
void forgetSimplifiedLevel();

// Whether the mouse orbits or zooms at `nowSeconds` (the animation clock): a
// button held that drags, with the last drag event at most
// stillAfterSeconds before.
bool mouseMovesModel(const AppState& state, double nowSeconds);

// Once a frame: takes a build that has ended (uploading the level's buffers
// when buffer objects are available), starts one on a thread when the model
// on screen has more than simplifiedLevelFrom triangles, no level yet and
// the level switched on (appState.simplifyWhileMoving), and tells whether
// the frame draws the level: the mouse moves the model, the level is
// switched on and built, and the model is not drawn with colours. Needs the
// context.
bool drawSimplifiedLevelNow(double nowSeconds);

// What the last drawSimplifiedLevelNow said, for the overlay.
bool simplifiedLevelDrawn();

// The level as the frame's path says (appState.vboEnabled,
// interleavedEnabled), for drawMesh. Only while drawSimplifiedLevelNow holds.
MeshSource simplifiedLevelSource();

// The triangles of the level built, 0 while there is none.
uint32_t simplifiedLevelTriangleCount();

// Starts the build when it is due, as a frame does, blocks until it has
// ended (at once without one) and takes it, as the next frame would.
// Needs the context.
void waitForSimplifiedLevel();

// Exit handler, registered after the model exists: stops a build under way,
// so none reads the model while it is destroyed, and releases the level's
// buffers while a context is current.
void stopSimplifiedLevel();
