#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KeyBindings.h"

namespace {

struct Toggles {
    bool vboEnabled;
    bool interleavedEnabled;
    bool axesVisible;
    PolygonStyle polygonStyle;
    bool colorsVisible;
    bool simplifyWhileMoving;
};

Toggles togglesOf(const AppState& state) {
    return {state.vboEnabled,   state.interleavedEnabled, state.axesVisible,
            state.polygonStyle, state.colorsVisible,      state.simplifyWhileMoving};
}

const PolygonStyle fill = PolygonStyle::fill;

struct KeyCase {
    unsigned char key;
    bool vboAvailable;
    // From vboEnabled = vboAvailable, interleaved, axes, colours and the
    // simplified level on, fill style.
    Toggles expected;
};

// D, R and Escape touch the GL, the model's file and the process; they are
// tested in a window and end to end.
const KeyCase keyCases[] = {
    {'i', false, {false, false, true, fill, true, true}},
    {'I', false, {false, false, true, fill, true, true}},
    {'a', false, {false, true, false, fill, true, true}},
    {'A', false, {false, true, false, fill, true, true}},
    {' ', false, {false, true, true, fill, true, true}},
    {' ', true, {false, true, true, fill, true, true}},
    {'x', true, {true, true, true, fill, true, true}},
    {'q', false, {false, true, true, fill, true, true}},
    {'s', true, {true, true, true, fill, true, true}},
    {'c', false, {false, true, true, fill, false, true}},
    {'C', true, {true, true, true, fill, false, true}},
    {'l', false, {false, true, true, fill, true, false}},
    {'L', true, {true, true, true, fill, true, false}},
    {0xE4, true, {true, true, true, fill, true, true}},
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
        state.colorsVisible = true;
        state.simplifyWhileMoving = true;
        handleKey(state, keyCase.key);
        const Toggles got = togglesOf(state);
        EXPECT_EQ(got.vboEnabled, keyCase.expected.vboEnabled);
        EXPECT_EQ(got.interleavedEnabled, keyCase.expected.interleavedEnabled);
        EXPECT_EQ(got.axesVisible, keyCase.expected.axesVisible);
        EXPECT_EQ(got.polygonStyle, keyCase.expected.polygonStyle);
        EXPECT_EQ(got.colorsVisible, keyCase.expected.colorsVisible);
        EXPECT_EQ(got.simplifyWhileMoving, keyCase.expected.simplifyWhileMoving);
    }
}

using KeyList = std::vector<std::pair<std::string, std::string>>;  // key name, what it does

std::vector<std::string> linesOf(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool isPointerInput(const std::string& name) {
    return name == "left drag" || name == "right drag";
}

// The rows of the README's table headed "| Input | Action |", pointer inputs
// left out.
KeyList readmeKeys(const std::vector<std::string>& lines) {
    KeyList keys;
    size_t at = 0;
    while (at < lines.size() && lines[at] != "| Input | Action |") ++at;
    for (at += 2; at < lines.size() && lines[at].rfind("| ", 0) == 0; ++at) {
        const std::string& row = lines[at];
        const size_t split = row.find(" | ");
        const std::string name = row.substr(2, split - 2);
        const std::string action = row.substr(split + 3, row.size() - split - 5);
        if (!isPointerInput(name)) keys.emplace_back(name, action);
    }
    return keys;
}

// The ".B NAME" entries of the manual page's KEYS AND MOUSE section, each
// with the line after it, pointer inputs left out.
KeyList manualPageKeys(const std::vector<std::string>& lines) {
    KeyList keys;
    size_t at = 0;
    while (at < lines.size() && lines[at] != ".SH KEYS AND MOUSE") ++at;
    for (++at; at + 1 < lines.size() && lines[at].rfind(".SH", 0) != 0; ++at) {
        if (lines[at].rfind(".B ", 0) != 0) continue;
        const std::string name = lines[at].substr(3);
        if (!isPointerInput(name)) keys.emplace_back(name, lines[at + 1]);
    }
    return keys;
}

// The README lists every key by the table's name (with longer words of its
// own for what a key does); the manual page lists them in the table's own
// words. Either may order them as it reads best.
TEST(KeyBindings, TheReadmeAndTheManualPageListEveryKeyOfTheTable) {
    using KeyMap = std::map<std::string, std::string>;
    KeyMap table;
    for (const KeyBinding& binding : listKeyBindings()) table[binding.keyName] = binding.help;
    ASSERT_FALSE(table.empty());

    std::set<std::string> tableNames, readmeNames;
    for (const auto& [name, help] : table) tableNames.insert(name);
    for (const auto& [name, action] : readmeKeys(linesOf(STLVIEW_README))) readmeNames.insert(name);
    EXPECT_EQ(readmeNames, tableNames) << STLVIEW_README;

    const KeyList manualPage = manualPageKeys(linesOf(STLVIEW_MAN_PAGE));
    EXPECT_EQ(KeyMap(manualPage.begin(), manualPage.end()), table) << STLVIEW_MAN_PAGE;
}

}  // namespace
