/*
 * Turns mouse events into camera orbit and zoom: a button event records the pointer and which
 * buttons are held, and each drag applies the movement since the recorded position, then records
 * the new one. The callbacks run this arithmetic on appState.
 */
#include "MouseControl.h"

namespace {

// The toolkit's button and state codes.
const int leftButton = 0;
const int rightButton = 2;
const int buttonDown = 0;
const int buttonUp = 1;

void orbit(AppState& state, float x, float y) {
    state.turnAngle += x - state.pointerX;
    state.pointerX = x;
    state.tiltAngle += y - state.pointerY;
    state.pointerY = y;
}

void zoom(AppState& state, float y) {
    const float radius = state.modelRadius;
    // With radius 2 and distance 6, moving down 5 pixels gives 6 - 5 * 0.2 = 5; results below 2
    // become 2 and those above 20 become 20.
    const float distance = state.viewDistance - (y - state.pointerY) * (0.1f * radius);
    if (distance > 10.0f * radius) {
        state.viewDistance = 10.0f * radius;
    } else {
        state.viewDistance = distance > radius ? distance : radius;
    }
    state.pointerY = y;
}

}  // namespace

void pressMouseButton(AppState& state, int button, int buttonState, int x, int y) {
    state.pointerX = float(x);
    state.pointerY = float(y);
    if (buttonState != buttonDown && buttonState != buttonUp) return;
    const bool down = buttonState == buttonDown;
    if (button == leftButton) state.leftButtonDown = down;
    if (button == rightButton) state.rightButtonDown = down;
}

void dragMouse(AppState& state, int x, int y) {
    if (state.leftButtonDown) orbit(state, float(x), float(y));
    if (state.rightButtonDown) zoom(state, float(y));
}

void onMouseButton(int button, int buttonState, int x, int y) {
    pressMouseButton(appState, button, buttonState, x, y);
}

void onMouseDrag(int x, int y) {
    dragMouse(appState, x, y);
    appState.lastDragSeconds = appTimer.elapsedSeconds();
}
