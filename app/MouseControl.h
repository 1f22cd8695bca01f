#pragma once

#include "AppState.h"

// Mouse orbit and zoom. The arithmetic works on an AppState and calls no GL
// or toolkit function. Positions are window pixels as the toolkit reports
// them (origin top-left, y down); all arithmetic is in float.

// Stores the pointer position for every event, so each drag is measured from
// where its button last went down or up; then the left (0) and right (2)
// buttons set their flag on down (0) and clear it on up (1). Other buttons
// and states change no flag.
void pressMouseButton(AppState& state, int button, int buttonState, int x, int y);

// Left held: one pixel is one degree, x turns about the vertical axis, y
// tilts; neither angle is clamped. Then, right held: moving down brings the
// camera nearer by a tenth of the model radius per pixel, up takes it
// farther, kept between one and ten radii; only vertical motion counts. With
// both held the orbit consumes the vertical motion, so the zoom only clamps.
void dragMouse(AppState& state, int x, int y);

// GLUT mouse and motion callbacks on appState; a drag also notes its time
// on appTimer in lastDragSeconds.
void onMouseButton(int button, int buttonState, int x, int y);
void onMouseDrag(int x, int y);
