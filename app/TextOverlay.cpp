#include "TextOverlay.h"

#include <GL/freeglut.h>

#include <cstring>

#include <stlmesh/Stopwatch.h>

#include "AppState.h"
#include "DefectView.h"
#include "FrameRateCounter.h"
#include "ModelPreview.h"
#include "SimplifiedLevel.h"

using stlmesh::Stopwatch;

void* const textFont = GLUT_BITMAP_8_BY_13;
const char* const previewNotice = "Preview: a sample; reading the whole file...";
const char* const simplifiedNotice = "Simplified while moving (L: full detail)";

namespace {

const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const int lineHeight = 13;
const int characterAdvance = 8;

// Window-pixel projection for the overlay; the frame's depth test, culling
// and polygon mode stay as they are.
void beginOverlayProjection() {
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, appState.windowWidth, 0.0, appState.windowHeight);
}

void endOverlayProjection() {
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The enable bits are saved too: the lighting and current bits alone would
// leave 2D texturing switched off for a caller that had it on.
const GLbitfield savedTextState = GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT;

// The colour goes before the raster position, which latches it.
void beginText(const float color[4]) {
    glPushAttrib(savedTextState);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(color);
}

void endText(const char* text, void* font) {
    for (const char* c = text; *c != '\0'; ++c)
        glutBitmapCharacter(font, static_cast<unsigned char>(*c));
    glPopAttrib();
}

}  // namespace

void drawScreenText(const char* text, int x, int y, const float color[4], void* font) {
    beginText(color);
    glRasterPos2i(x, y);
    endText(text, font);
}

void drawSceneText(const char* text, const float position[3], const float color[4], void* font) {
    beginText(color);
    glRasterPos3fv(position);
    endText(text, font);
}

namespace {

struct OverlayLine {
    const char* text;
    int x, y;
    const float* color;
};

// All lines under one projection and one saved state, each string handed to
// the toolkit in one call (one pixel-store setup, not one per character): the
// same bitmaps at the same places as the primitive draws. What is left, about
// 5k instructions a character in the driver's bitmap path, is most of the
// overlay's cost.
void drawOverlayLines(const OverlayLine* lines, size_t count) {
    beginOverlayProjection();
    glPushAttrib(savedTextState);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    for (size_t i = 0; i < count; ++i) {
        glColor4fv(lines[i].color);
        glRasterPos2i(lines[i].x, lines[i].y);
        glutBitmapString(textFont, reinterpret_cast<const unsigned char*>(lines[i].text));
    }
    glPopAttrib();
    endOverlayProjection();
}

const size_t statusLineCount = 3;

// The lines are fixed texts, chosen rather than composed, so the frame path
// allocates nothing.
void fillStatusLines(OverlayLine* lines) {
    const int top = appState.windowHeight;
    lines[0] = {appState.vboEnabled ? "VBO: on" : "VBO: off", 1, top - lineHeight, white};
    lines[1] = {appState.interleavedEnabled ? "Interleaved: on" : "Interleaved: off", 1,
                top - 2 * lineHeight, white};
    lines[2] = {"Press SPACE key to toggle VBO, I to toggle interleave mode.", 1, 1, white};
}

// Counts the frame; the text stays valid until the next count.
OverlayLine frameRateLine() {
    // Created on the first frame, so the first period starts with it.
    static Stopwatch fpsTimer;
    static FrameRateCounter fpsCounter;
    if (fpsCounter.countFrame(fpsTimer.elapsedSeconds())) fpsTimer.start();
    const std::string& fpsText = fpsCounter.text();
    return {fpsText.c_str(), rightAlignedTextX(appState.windowWidth, int(fpsText.size())),
            appState.windowHeight - lineHeight, yellow};
}

}  // namespace

void drawStatusText() {
    OverlayLine lines[statusLineCount];
    fillStatusLines(lines);
    drawOverlayLines(lines, statusLineCount);
}

void drawFrameRate() {
    const OverlayLine line = frameRateLine();
    drawOverlayLines(&line, 1);
}

void drawOverlay() {
    const size_t mostNotices = 3;
    OverlayLine lines[statusLineCount + 1 + mostNotices];
    fillStatusLines(lines);
    lines[statusLineCount] = frameRateLine();
    size_t count = statusLineCount + 1;
    // Notices go under the two status lines, one a line, as they apply.
    int noticeY = appState.windowHeight - 3 * lineHeight;
    const auto addNotice = [&](const char* text) {
        lines[count++] = {text, 1, noticeY, white};
        noticeY -= lineHeight;
    };
    if (const char* defects = defectCountText()) addNotice(defects);
    if (previewShown()) addNotice(previewNotice);
    if (simplifiedLevelDrawn()) addNotice(simplifiedNotice);
    drawOverlayLines(lines, count);
}

void drawCentredLines(const char* const* lines, size_t count) {
    const size_t mostLines = 8;
    OverlayLine placed[mostLines];
    count = count < mostLines ? count : mostLines;
    const int top = appState.windowHeight / 2 + int(count) * lineHeight / 2;
    for (size_t i = 0; i < count; ++i) {
        const int length = int(std::strlen(lines[i]));
        placed[i] = {lines[i], rightAlignedTextX(appState.windowWidth, length) / 2,
                     top - int(i + 1) * lineHeight, white};
    }
    drawOverlayLines(placed, count);
}

int rightAlignedTextX(int windowWidth, int length) {
    return windowWidth - characterAdvance * length;
}
