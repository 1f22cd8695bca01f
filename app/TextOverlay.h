#pragma once

#include <cstddef>

// Text over the 3D scene: the two status lines naming the active paths, the
// key help line and the frame rate, plus the bitmap-text primitive.

// The bitmap font of all overlay text: 8 x 13 pixels, 8-pixel advance.
extern void* const textFont;

// Draws NUL-terminated `text` with its first baseline origin at window pixel
// (x, y), origin bottom-left, in `color` (r, g, b, a) and `font`, through the
// current projection. Lighting, texturing, colour and raster position are as
// before afterwards. A start left of or below the window draws nothing.
void drawScreenText(const char* text, int x, int y, const float color[4], void* font);

// The same, starting at a point of the current model-view and projection.
void drawSceneText(const char* text, const float position[3], const float color[4], void* font);

// White "VBO: on|off" and "Interleaved: on|off" at the top left, and the key
// help at the bottom left. Leaves the GL state as it found it.
void drawStatusText();

// Counts the frame, renews the rate once a period of at least one second has
// passed and draws it in yellow, ending flush with the right edge of the
// window. The rate's clock starts at the first call. Leaves the GL state as
// it found it.
void drawFrameRate();

// The notices under the status lines while a preview is shown, and while
// the frame draws the simplified level.
extern const char* const previewNotice;
extern const char* const simplifiedNotice;

// The frame's overlay: drawStatusText() and drawFrameRate() in one pass, the
// same pixels for fewer state changes; under the status lines at the top
// left, one line each: the counts of the model's defects while they are
// shown, previewNotice while a preview is, simplifiedNotice while the frame
// drew the simplified level.
void drawOverlay();

// White `lines`, each centred across the window, the block centred up and
// down. Leaves the GL state as it found it.
void drawCentredLines(const char* const* lines, size_t count);

// The x at which `length` characters of the overlay font end flush with the
// right edge of a window `windowWidth` pixels wide (negative when the text is
// wider than the window).
int rightAlignedTextX(int windowWidth, int length);
