#pragma once

#include <ostream>
#include <vector>

#include "AppState.h"

// The viewer's keys, written once as a table: each binding carries the name
// of its key and what it does, and the usage text is built from the same
// rows. Letters act alike in either case; keys without a binding do nothing.
struct KeyBinding {
    unsigned char key;    // upper case for letters
    const char* keyName;  // as the usage text names the key
    const char* help;     // what the key does, as the usage text says it
    void (*action)(AppState& state);
};

// Runs the action bound to `key` on `state`. D changes GL state, R reloads
// the model into the buffers and P reads the frame back, so they need a
// current context.
void handleKey(AppState& state, unsigned char key);

// The table's rows in order, for what documents the keys.
std::vector<KeyBinding> listKeyBindings();

// One line per binding, in table order: two blanks, the key name padded to a
// column, the help text.
void printKeyHelp(std::ostream& out);

// GLUT keyboard callback on appState; the pointer position is not used.
void onKeyboard(unsigned char key, int x, int y);
