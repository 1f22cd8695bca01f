// The overlay drawn into a real window and read back.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>

#include "AppState.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "LoadingFrame.h"
#include "SceneRenderer.h"
#include "TextOverlay.h"

namespace {

using namespace glTestWindow;

// Advance of each glyph in the fixed-width font, so a text of n characters starting at x ends
// before x + 8n.
const int charWidth = 8;

// Rows of the overlay lines: a glyph of the 8 x 13 font reaches 2 pixels
// below its baseline and 10 above it.
struct Rows {
    // Half-open range counted from the bottom of the window: `to` is the first row past the line.
    int from, to;
};
// The baseline is h - 13: at h 500 it is 487, and the glyphs fill rows 485 to 497.
Rows firstLine(int h) {
    return {h - 15, h};
}
// One line of 13 rows lower, with the baseline at h - 26. It stops where the first line's range
// starts, so no pixel counts for both.
Rows secondLine(int h) {
    return {h - 28, h - 15};
}
// The baseline is row 1, so the part of a glyph two pixels below it would fall outside the window;
// the range starts at 0.
Rows helpLine() {
    return {0, 13};
}

void textExtent(const Image& image, Rows rows, bool (*test)(const Pixel&), int& minX, int& maxX) {
    columnRange(image, rows.from, rows.to, test, minX, maxX);
}

Image overlayImage() {
    renderFrame();
    return Image::readBackBuffer();
}

TEST(StatusText, SitsAtTheTopLeftAndFollowsTheToggles) {
    resetViewer("");
    const Image on = overlayImage();
    const int h = on.height;
    int minX, maxX;
    textExtent(on, firstLine(h), isWhite, minX, maxX);  // "VBO: off"
    // The text starts at x 1, and a glyph may leave a column or two of its cell blank, hence the
    // small tolerance.
    EXPECT_GE(minX, 1);
    EXPECT_LE(minX, 1 + 2);
    // Eight characters from x 1 end before 65, and the last cell starts at 57, so the rightmost
    // white pixel must lie between the two.
    EXPECT_LT(maxX, 1 + 8 * charWidth);
    EXPECT_GT(maxX, 1 + 7 * charWidth);
    int onMaxX;
    textExtent(on, secondLine(h), isWhite, minX, onMaxX);  // "Interleaved: on"
    EXPECT_LE(minX, 1 + 2);
    EXPECT_LT(onMaxX, 1 + 15 * charWidth);

    handleKey(appState, 'i');
    handleKey(appState, ' ');  // no buffer objects: the first line stays "off"
    const Image off = overlayImage();
    int offMaxX;
    textExtent(off, secondLine(h), isWhite, minX, offMaxX);  // "Interleaved: off"
    // "off" is one character longer than "on", so the line now reaches into the sixteenth cell,
    // past x 121 but short of 129.
    EXPECT_GT(offMaxX, 1 + 15 * charWidth);
    EXPECT_LT(offMaxX, 1 + 16 * charWidth);
    // Without this check, two blank first lines would pass the comparison that follows.
    EXPECT_GT(countPixels(on, 0, firstLine(h).from, on.width, h, isWhite), 0);
    EXPECT_EQ(countPixels(on, 0, firstLine(h).from, 1 + 8 * charWidth, h, isWhite),
              countPixels(off, 0, firstLine(h).from, 1 + 8 * charWidth, h, isWhite));
}

TEST(StatusText, KeyHelpSitsAtTheBottomLeft) {
    resetViewer("");
    const Image image = overlayImage();
    int minX, maxX;
    textExtent(image, helpLine(), isWhite, minX, maxX);
    EXPECT_LE(minX, 1 + 2);
    const int helpLength = 59;  // "Press SPACE key to toggle VBO, I to toggle interleave mode."
    // The last of the 59 characters has its cell from x 465 to 472, so a cut or longer text fails
    // one of the two bounds.
    EXPECT_GT(maxX, 1 + (helpLength - 1) * charWidth);
    EXPECT_LT(maxX, 1 + helpLength * charWidth);
}

TEST(FrameRate, EndsFlushWithTheRightEdgeInYellow) {
    // The second width shows that the text is placed from the current window width and not from a
    // fixed column.
    for (int width : {500, 300}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        resetViewer("");
        onReshape(width, 500);
        const Image image = overlayImage();
        int minX, maxX;
        textExtent(image, firstLine(500), isYellow, minX, maxX);
        // "0.0 FPS" in the first second of the process, a longer rate after.
        EXPECT_GE(maxX, width - charWidth);
        EXPECT_LT(maxX, width);
        // The shortest text has 7 characters, 56 pixels, and up to 12 are allowed: at width 300
        // the left edge must lie between 204 and 246.
        EXPECT_LE(minX, width - 7 * charWidth + 2);
        EXPECT_GE(minX, width - 12 * charWidth);
    }
    // The window is shared with the other tests, so its usual size is put back.
    onReshape(500, 500);
}

TEST(FrameRate, IsNotDrawnWhenTheWindowIsNarrowerThanTheText) {
    resetViewer("");
    // Forty pixels hold five characters, while even "0.0 FPS" needs 56.
    onReshape(40, 500);
    const Image image = overlayImage();
    EXPECT_EQ(countPixels(image, 0, 0, image.width, image.height, isYellow), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    onReshape(500, 500);
}

TEST(SceneText, StartsAtTheProjectedPoint) {
    resetViewer("");
    setOrthoProjection();  // window pixels, so the point lands on a known pixel
    glClear(GL_COLOR_BUFFER_BIT);
    const float position[3] = {100.0f, 200.0f, 0.0f};
    const float white[4] = {1, 1, 1, 1};
    drawSceneText("HI", position, white, textFont);
    const Image image = Image::readBackBuffer();
    // Two characters from x 100 on baseline 200 cover columns 100 to 115 and rows 198 to 210.
    EXPECT_GT(countPixels(image, 100, 198, 100 + 2 * charWidth, 211, isWhite), 10);
    // Equal counts for the whole window and the text's box mean that nothing white was drawn
    // elsewhere.
    EXPECT_EQ(countPixels(image, 0, 0, image.width, image.height, isWhite),
              countPixels(image, 100, 198, 100 + 2 * charWidth, 211, isWhite));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The frame's overlay draws its lines in one pass, a string at a time; the
// primitive, character by character, is the reference for every pixel. The
// frame rate's corner is left out: its text follows the clock.
TEST(Overlay, DrawsTheSamePixelsAsTheTextPrimitive) {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The setting changes the text of the second line, so both wordings are compared.
    for (bool interleavedArrays : {true, false}) {
        SCOPED_TRACE(testing::Message() << "interleaved " << interleavedArrays);
        resetViewer("");
        appState.interleavedEnabled = interleavedArrays;
        const int h = appState.windowHeight;
        glClear(GL_COLOR_BUFFER_BIT);
        drawOverlay();
        const Image batched = Image::readBackBuffer();

        setOrthoProjection();
        glClear(GL_COLOR_BUFFER_BIT);
        // The three positions repeat the overlay's layout: baselines 13 and 26 below the top, and
        // 1 above the bottom.
        drawScreenText("VBO: off", 1, h - 13, white, textFont);
        drawScreenText(interleavedArrays ? "Interleaved: on" : "Interleaved: off", 1, h - 26, white,
                       textFont);
        drawScreenText("Press SPACE key to toggle VBO, I to toggle interleave mode.", 1, 1, white,
                       textFont);
        const Image reference = Image::readBackBuffer();

        // Leaves room for a rate of up to 12 characters, and only in the rows of the first line;
        // below them the full width is compared.
        const int rateLeft = batched.width - 12 * charWidth;
        // Guards against two blank pictures, which would agree in every pixel.
        EXPECT_GT(countPixels(reference, 0, 0, batched.width, h, isWhite), 500);
        int differences = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < batched.width; ++x) {
                if (y >= firstLine(h).from && x >= rateLeft) continue;
                const Pixel& a = batched.at(x, y);
                const Pixel& b = reference.at(x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b) ++differences;
            }
        }
        EXPECT_EQ(differences, 0);
    }
}

TEST(Overlay, RestoresLightingTexturingAndColour) {
    resetViewer("");
    struct Before {
        bool lighting;
        bool texturing;
    };
    // The cases hold opposite states, so drawing code that simply switched either setting on or
    // off at the end would fail one of them.
    for (Before before : {Before{true, false}, Before{false, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "lighting " << before.lighting << " texturing " << before.texturing);
        before.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        before.texturing ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        // Neither the white nor the yellow of the texts, so a text colour left behind shows up.
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        drawStatusText();
        drawFrameRate();
        EXPECT_EQ(bool(glIsEnabled(GL_LIGHTING)), before.lighting);
        EXPECT_EQ(bool(glIsEnabled(GL_TEXTURE_2D)), before.texturing);
        GLfloat color[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, color);
        EXPECT_FLOAT_EQ(color[0], 0.25f);
        EXPECT_FLOAT_EQ(color[2], 0.75f);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        // A depth of 1 is the bottom of the stack: each matrix pushed while drawing was popped
        // again.
        EXPECT_EQ(depth, 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The last case leaves lighting off and texturing on, so both are set back for the tests that
    // follow.
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
}

// The loading frame shows only its message, white on black, centred in the
// window, whatever the scene state was.
TEST(LoadingFrame, ShowsOnlyTheMessageCentredInTheWindow) {
    resetViewerOnTurnedCube();
    renderFrame();  // a scene in the buffer that the frame must clear
    const std::string message = loadingMessage("models/part.stl", true, 684);
    drawLoadingFrame(message);
    const Image image = Image::readBackBuffer();

    const int width = int(message.size()) * charWidth;
    // Half of what the text leaves free goes on each side: 40 characters take 320 pixels, which in
    // a window 500 wide start at x 90.
    const int left = (image.width - width) / 2;
    const int baseline = image.height / 2;
    const Rows rows{baseline - 2, baseline + 11};
    int minX, maxX;
    textExtent(image, rows, isWhite, minX, maxX);
    EXPECT_GE(minX, left);
    // The first and last glyphs may not fill their cells, so each edge may be up to one character
    // inside the computed width.
    EXPECT_LT(minX, left + charWidth);
    EXPECT_GT(maxX, left + width - charWidth);
    EXPECT_LT(maxX, left + width);
    const int white = countPixels(image, 0, 0, image.width, image.height, isWhite);
    EXPECT_GT(white, 100);
    // All white pixels lie in the message's box, so no overlay line was drawn with it.
    EXPECT_EQ(countPixels(image, left, rows.from, left + width, rows.to, isWhite), white);
    const auto isBlack = [](const Pixel& p) { return p.r == 0 && p.g == 0 && p.b == 0; };
    // Black and white together account for every pixel, so nothing grey or coloured remains of the
    // cube drawn before.
    EXPECT_EQ(countPixels(image, 0, 0, image.width, image.height, isBlack) + white,
              image.width * image.height);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The lines that say how to open a model: each centred across the window,
// the block centred up and down, nothing drawn elsewhere.
TEST(CentredLines, EachLineIsCentredAndTheBlockSitsMidWindow) {
    resetViewer("");
    setOrthoProjection();
    glClear(GL_COLOR_BUFFER_BIT);
    const char* const lines[] = {"No model to show.", "Open an STL file with: stlview FILE.stl"};
    drawCentredLines(lines, 2);
    const Image image = Image::readBackBuffer();

    const int middle = image.height / 2;
    // The first baseline is the middle row and the second is 13 lower: at height 500 the rows are
    // 248 to 260 and 235 to 247. The ranges do not overlap, so no pixel is counted twice.
    const Rows rows[] = {{middle - 2, middle + 11}, {middle - 15, middle - 2}};
    int inLines = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i]);
        const int width = int(std::strlen(lines[i])) * charWidth;
        const int left = (image.width - width) / 2;
        int minX, maxX;
        textExtent(image, rows[i], isWhite, minX, maxX);
        EXPECT_GE(minX, left);
        EXPECT_LT(minX, left + charWidth);
        EXPECT_GT(maxX, left + width - charWidth);
        EXPECT_LT(maxX, left + width);
        inLines += countPixels(image, left, rows[i].from, left + width, rows[i].to, isWhite);
    }
    EXPECT_GT(inLines, 100);
    // Any white pixel outside the two boxes would make the window's count larger than the sum of
    // the lines.
    EXPECT_EQ(countPixels(image, 0, 0, image.width, image.height, isWhite), inLines);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
