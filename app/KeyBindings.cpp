/*
 * Maps keys to actions through one table that serves both the key handling and the help text, so a
 * new row reaches both. onKeyboard hands the process-wide state to handleKey, which finds the row
 * and calls its action. An action either changes that state or calls into another module.
 */
#include "KeyBindings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "DefectView.h"
#include "ModelReload.h"
#include "Screenshot.h"

namespace {

void quit(AppState&) {
    // std::exit runs the registered exit handlers and destroys static objects, but not the local
    // objects of the functions still on the stack.
    std::exit(0);
}

void toggleBufferObjects(AppState& state) {
    // Without this test the flag could be switched on while the buffer entry points are null.
    if (state.vboAvailable) state.vboEnabled = !state.vboEnabled;
}

void toggleInterleaved(AppState& state) {
    state.interleavedEnabled = !state.interleavedEnabled;
}

void cyclePolygonStyle(AppState& state) {
    state.polygonStyle = nextPolygonStyle(state.polygonStyle);
    applyPolygonStyle(state.polygonStyle);
}

void toggleAxes(AppState& state) {
    state.axesVisible = !state.axesVisible;
}

void toggleColors(AppState& state) {
    state.colorsVisible = !state.colorsVisible;
}

void screenshot(AppState&) {
    saveScreenshot(std::cout, std::cerr);
}

void toggleDefects(AppState&) {
    toggleDefectView();
}

void toggleSimplifiedLevel(AppState& state) {
    state.simplifyWhileMoving = !state.simplifyWhileMoving;
}

void reload(AppState&) {
    reloadModel();
}

// Letters must stand here in upper case, because handleKey converts the key before comparing; a
// row with a lower-case letter would never match.
const KeyBinding keyBindings[] = {
    {27, "Escape", "quit", quit},
    {' ', "Space", "buffer objects on or off (when the driver has them)", toggleBufferObjects},
    {'I', "I", "interleaved or separate arrays", toggleInterleaved},
    {'D', "D", "filled, wireframe, points", cyclePolygonStyle},
    {'A', "A", "axes on or off", toggleAxes},
    {'C', "C", "the file's facet colours on or off (where it has them)", toggleColors},
    {'E', "E", "mesh defects on or off: open edges, non-manifold edges, misoriented facets",
     toggleDefects},
    {'L', "L", "simplified drawing while the mouse moves a large model on or off",
     toggleSimplifiedLevel},
    {'R', "R", "reload the file from disk", reload},
    {'P', "P", "save the window's picture as stlview-NNNN.png", screenshot},
};

}  // namespace

void handleKey(AppState& state, unsigned char key) {
    // Makes 'd' and 'D' the same key, while Escape and Space pass through unchanged. The key is
    // already an unsigned char, so its value is in the range std::toupper accepts.
    const unsigned char upper = static_cast<unsigned char>(std::toupper(key));
    for (const KeyBinding& binding : keyBindings) {
        if (binding.key == upper) {
            binding.action(state);
            return;
        }
    }
}

std::vector<KeyBinding> listKeyBindings() {
    return {std::begin(keyBindings), std::end(keyBindings)};
}

void printKeyHelp(std::ostream& out) {
    size_t nameWidth = 0;
    for (const KeyBinding& binding : keyBindings)
        nameWidth = std::max(nameWidth, std::strlen(binding.keyName));
    for (const KeyBinding& binding : keyBindings) {
        // Pads each name to two columns beyond the longest. "Escape" has 6 characters, so it gets
        // 2 spaces and "I" gets 7, and the help texts line up.
        const std::string padding(nameWidth + 2 - std::strlen(binding.keyName), ' ');
        out << "  " << binding.keyName << padding << binding.help << '\n';
    }
}

void onKeyboard(unsigned char key, int /*x*/, int /*y*/) {
    handleKey(appState, key);
}
