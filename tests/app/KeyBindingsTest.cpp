#include <gtest/gtest.h>

#include "KeyBindings.h"

namespace {

struct Toggles {
    bool vboEnabled;
    bool interleavedEnabled;
    bool axesVisible;
    int polygonStyle;
};

Toggles togglesOf(const AppState& state) {
    return {state.vboEnabled, state.interleavedEnabled, state.axesVisible, state.polygonStyle};
}

struct KeyCase {
    unsigned char key;
    bool vboAvailable;
    Toggles expected;  // from vboEnabled = vboAvailable, interleaved and axes on, style 0
};

// D, R and Escape touch the GL, the model's file and the process; they are
// tested in a window and end to end.
const KeyCase keyCases[] = {
    {'i', false, {false, false, true, 0}}, {'I', false, {false, false, true, 0}},
    {'a', false, {false, true, false, 0}}, {'A', false, {false, true, false, 0}},
    {' ', false, {false, true, true, 0}},  {' ', true, {false, true, true, 0}},
    {'x', true, {true, true, true, 0}},    {'q', false, {false, true, true, 0}},
    {'s', true, {true, true, true, 0}},    {0xE4, true, {true, true, true, 0}},
};

TEST(KeyBindings, EachKeyFlipsOnlyItsOwnToggle) {
    for (const KeyCase& keyCase : keyCases) {
        SCOPED_TRACE(testing::Message()
                     << "key " << int(keyCase.key) << " vboAvailable " << keyCase.vboAvailable);
        AppState state{};
        state.vboAvailable = keyCase.vboAvailable;
        state.vboEnabled = keyCase.vboAvailable;
        state.interleavedEnabled = true;
        state.axesVisible = true;
        handleKey(state, keyCase.key);
        const Toggles got = togglesOf(state);
        EXPECT_EQ(got.vboEnabled, keyCase.expected.vboEnabled);
        EXPECT_EQ(got.interleavedEnabled, keyCase.expected.interleavedEnabled);
        EXPECT_EQ(got.axesVisible, keyCase.expected.axesVisible);
        EXPECT_EQ(got.polygonStyle, keyCase.expected.polygonStyle);
    }
}

}  // namespace
