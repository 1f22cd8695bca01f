#include "KeyBindings.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

#include "Screenshot.h"

namespace {

void quit(AppState&) {
    std::exit(0);
}

void toggleBufferObjects(AppState& state) {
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

void screenshot(AppState&) {
    saveScreenshot(std::cout, std::cerr);
}

const KeyBinding keyBindings[] = {
    {27, quit},
    {' ', toggleBufferObjects},
    {'I', toggleInterleaved},
    {'D', cyclePolygonStyle},
    {'A', toggleAxes},
    {'P', screenshot},
};

}  // namespace

void handleKey(AppState& state, unsigned char key) {
    const unsigned char upper = static_cast<unsigned char>(std::toupper(key));
    for (const KeyBinding& binding : keyBindings) {
        if (binding.key == upper) {
            binding.action(state);
            return;
        }
    }
}

void onKeyboard(unsigned char key, int /*x*/, int /*y*/) {
    handleKey(appState, key);
}
