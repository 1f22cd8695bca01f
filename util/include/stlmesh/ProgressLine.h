#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace stlmesh {

// A one-line counter on standard error, "[3/120] part.stl", redrawn in place
// while files are worked through. It shows only on a terminal, so a script
// that captures standard error never sees it; the owner clears it before
// writing anything else to the same stream.
class ProgressLine {
public:
    // shown: whether to draw at all (standard error is a terminal).
    ProgressLine(std::ostream& stream, bool shown, size_t fileCount);
    ~ProgressLine();

    // Draws the counter for the file at position index (from 0).
    void show(size_t index, const std::string& path);
    // Removes the counter from the screen, if one is drawn.
    void clear();

private:
    std::ostream& stream;
    bool shown;
    size_t fileCount;
    bool drawn = false;
};

// Whether standard error is a terminal.
bool standardErrorIsTerminal();

}  // namespace stlmesh
