#include "KeyBindings.h"

#include <cctype>
#include <cstdlib>

#include "PlatformGl.h"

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
    state.polygonStyle = (state.polygonStyle + 1) % 3;
    applyPolygonStyle(state.polygonStyle);
}

void toggleAxes(AppState& state) {
    state.axesVisible = !state.axesVisible;
}

const KeyBinding keyBindings[] = {
    {27, quit},
    {' ', toggleBufferObjects},
    {'I', toggleInterleaved},
    {'D', cyclePolygonStyle},
    {'A', toggleAxes},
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

void applyPolygonStyle(int polygonStyle) {
    if (polygonStyle == 0) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, polygonStyle == 1 ? GL_LINE : GL_POINT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void onKeyboard(unsigned char key, int /*x*/, int /*y*/) {
    handleKey(appState, key);
}
