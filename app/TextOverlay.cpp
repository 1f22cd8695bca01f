#include "TextOverlay.h"

#include <GL/freeglut.h>

#include "AppState.h"
#include "FrameRateCounter.h"
#include "Stopwatch.h"

void* const textFont = GLUT_BITMAP_8_BY_13;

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

void drawStatusText() {
    // The lines are fixed texts, chosen rather than composed, so the frame
    // path allocates nothing.
    const char* vboLine = appState.vboEnabled ? "VBO: on" : "VBO: off";
    const char* interleavedLine =
        appState.interleavedEnabled ? "Interleaved: on" : "Interleaved: off";
    const int top = appState.windowHeight;
    beginOverlayProjection();
    drawScreenText(vboLine, 1, top - lineHeight, white, textFont);
    drawScreenText(interleavedLine, 1, top - 2 * lineHeight, white, textFont);
    drawScreenText("Press SPACE key to toggle VBO, I to toggle interleave mode.", 1, 1, white,
                   textFont);
    endOverlayProjection();
}

void drawFrameRate() {
    // Created on the first frame, so the first period starts with it.
    static Stopwatch fpsTimer;
    static FrameRateCounter fpsCounter;
    if (fpsCounter.countFrame(fpsTimer.elapsedSeconds())) fpsTimer.start();
    const std::string& fpsText = fpsCounter.text();
    beginOverlayProjection();
    drawScreenText(fpsText.c_str(), rightAlignedTextX(appState.windowWidth, int(fpsText.size())),
                   appState.windowHeight - lineHeight, yellow, textFont);
    endOverlayProjection();
}

int rightAlignedTextX(int windowWidth, int length) {
    return windowWidth - characterAdvance * length;
}
