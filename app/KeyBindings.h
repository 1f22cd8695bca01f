#pragma once

#include "AppState.h"

// The viewer's keys, written once as a table. Letters act alike in either
// case; keys without a binding do nothing.
//   Escape  end the process with status 0 (the exit handlers then run)
//   Space   toggle buffer objects, when they are available
//   I       toggle interleaved arrays
//   D       cycle filled, wireframe and point drawing
//   A       toggle the axes
//   P       save the window's picture as stlview-NNNN.png (Screenshot.h)
struct KeyBinding {
    unsigned char key;  // upper case for letters
    void (*action)(AppState& state);
};

// Runs the action bound to `key` on `state`. D also changes GL state, so it
// needs a current context.
void handleKey(AppState& state, unsigned char key);

// GLUT keyboard callback on appState; the pointer position is not used.
void onKeyboard(unsigned char key, int x, int y);
