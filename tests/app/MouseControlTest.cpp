/*
 * Replays short sequences of mouse events on a fresh AppState and compares the view and pointer
 * fields they leave. A button event stores the pointer, and a left or right one also sets its
 * flag. A drag works on the difference from the stored position, so the order of events in a row
 * matters. The left button orbits at one degree a pixel, the right one zooms.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MouseControl.h"

namespace {

// The values GLUT passes for buttons and states, handed to pressMouseButton unchanged.
enum : int { left = 0, middle = 1, right = 2, down = 0, up = 1 };

// A button event (button >= 0) or a drag (button < 0).
struct MouseEvent {
    int button;
    int state;
    int x;
    int y;
};

MouseEvent press(int button, int x, int y) {
    return {button, down, x, y};
}
MouseEvent release(int button, int x, int y) {
    return {button, up, x, y};
}
// The -1 marks a drag for the replay loop, which then ignores the state.
MouseEvent drag(int x, int y) {
    return {-1, 0, x, y};
}

struct Expected {
    float turn;
    float tilt;
    float distance;
    // A zoom moves only pointerY, so after a right drag from (10, 50) to (80, 50) this is still
    // 10.
    float pointerX;
    float pointerY;
    bool leftDown;
    bool rightDown;
};

struct MouseCase {
    const char* name;
    // Sets the zoom limits, one to ten radii: 2 allows 2 to 20, and 0 pins the distance at 0.
    float radius;
    float distance;
    std::vector<MouseEvent> events;
    Expected expected;
};

// Drags add up from one position to the next: (100, 100), (130, 70), (60, 90) turns by 30 - 70 =
// -40 and tilts by -30 + 20 = -10. With both buttons down the start distance 25 still falls to 20,
// the limit for radius 2.
const MouseCase mouseCases[] = {
    {"left drag 90 px right turns 90 degrees",
     2,
     4,
     {press(left, 100, 100), drag(190, 100)},
     {90, 0, 4, 190, 100, true, false}},
    {"left drag down tilts, up and left go negative",
     2,
     4,
     {press(left, 100, 100), drag(130, 70), drag(60, 90)},
     {-40, -10, 4, 60, 90, true, false}},
    {"angles are not wrapped",
     2,
     4,
     {press(left, 0, 0), drag(400, 0)},
     {400, 0, 4, 400, 0, true, false}},
    {"right drag 10 px down from 4 reaches the radius",
     2,
     4,
     {press(right, 50, 50), drag(50, 60)},
     {0, 0, 2, 50, 60, false, true}},
    {"further down stays at the radius",
     2,
     4,
     {press(right, 50, 50), drag(50, 60), drag(50, 90)},
     {0, 0, 2, 50, 90, false, true}},
    {"200 px up stops at ten radii",
     2,
     4,
     {press(right, 50, 300), drag(50, 100)},
     {0, 0, 20, 50, 100, false, true}},
    {"horizontal motion does not zoom or move pointerX",
     2,
     4,
     {press(right, 10, 50), drag(80, 50)},
     {0, 0, 4, 10, 50, false, true}},
    {"radius 0 keeps the distance at 0",
     0,
     0,
     {press(right, 10, 50), drag(10, 0), drag(10, 100)},
     {0, 0, 0, 10, 100, false, true}},
    {"both buttons: the orbit takes the motion, the zoom only clamps",
     2,
     25,
     {press(left, 10, 10), press(right, 10, 10), drag(20, 40)},
     {10, 30, 20, 20, 40, true, true}},
    {"middle button changes nothing but the pointer",
     2,
     4,
     {press(middle, 33, 44), drag(90, 120)},
     {0, 0, 4, 33, 44, false, false}},
    {"release ends the drag and stores the pointer",
     2,
     4,
     {press(left, 0, 0), release(left, 5, 6), drag(50, 50)},
     {0, 0, 4, 5, 6, false, false}},
    {"an unknown button state leaves the flags",
     2,
     4,
     {press(left, 0, 0), {left, 7, 3, 4}, drag(13, 4)},
     {10, 0, 4, 13, 4, true, false}},
};

TEST(MouseControl, OrbitAndZoomFollowTheTable) {
    for (const MouseCase& mouseCase : mouseCases) {
        SCOPED_TRACE(mouseCase.name);
        AppState state{};
        state.modelRadius = mouseCase.radius;
        state.viewDistance = mouseCase.distance;
        for (const MouseEvent& event : mouseCase.events) {
            if (event.button < 0) {
                dragMouse(state, event.x, event.y);
            } else {
                pressMouseButton(state, event.button, event.state, event.x, event.y);
            }
        }
        const Expected& want = mouseCase.expected;
        EXPECT_FLOAT_EQ(state.turnAngle, want.turn);
        EXPECT_FLOAT_EQ(state.tiltAngle, want.tilt);
        EXPECT_FLOAT_EQ(state.viewDistance, want.distance);
        // Pointer positions are whole pixels and compare exactly; the angles and distance above
        // are allowed float rounding.
        EXPECT_EQ(state.pointerX, want.pointerX);
        EXPECT_EQ(state.pointerY, want.pointerY);
        EXPECT_EQ(state.leftButtonDown, want.leftDown);
        EXPECT_EQ(state.rightButtonDown, want.rightDown);
    }
}

}  // namespace
