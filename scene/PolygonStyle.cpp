/*
 * Cycles through the drawing styles and applies one to the GL; both branches of applyPolygonStyle
 * set the same three states, so the result does not depend on the previous style.
 */
#include "PolygonStyle.h"

#include "PlatformGl.h"

PolygonStyle nextPolygonStyle(PolygonStyle style) {
    switch (style) {
        case PolygonStyle::fill:
            return PolygonStyle::line;
        case PolygonStyle::line:
            return PolygonStyle::point;
        // Leaves the switch for the return of fill, closing the cycle.
        case PolygonStyle::point:
            break;
    }
    return PolygonStyle::fill;
}

void applyPolygonStyle(PolygonStyle style) {
    if (style == PolygonStyle::fill) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, style == PolygonStyle::line ? GL_LINE : GL_POINT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}
