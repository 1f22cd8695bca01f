/*
 * Translates the words a user types for views, modes and colours into RenderOptions values. Each
 * lookup walks a small table and compares names exactly, case included. Output is written only
 * after a match or a complete check, so a failed call leaves the caller's value as it was.
 */
#include "RenderOptions.h"

#include <cctype>
#include <cstdlib>

namespace {

// atan(1 / sqrt(2)): the tilt at which a cube's corner direction points at
// the viewer.
const float isometricTilt = 35.264389f;

struct NamedColor {
    const char* name;
    Rgba color;
};

const NamedColor namedColors[] = {
    {"black", {0, 0, 0, 255}},      {"white", {255, 255, 255, 255}}, {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}}, {"transparent", {0, 0, 0, 0}},
};

bool allHexDigits(const std::string& digits) {
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

uint8_t hexByte(const std::string& digits, size_t at) {
    // Expects digits already checked by allHexDigits: strtoul reports no error here and would turn
    // "zz" into 0.
    return uint8_t(std::strtoul(digits.substr(at, 2).c_str(), nullptr, 16));
}

}  // namespace

const std::vector<NamedView>& namedViews() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The iso turn of 135 lies midway between right (90) and front (180).
    static const std::vector<NamedView> views = {
        {"iso", isometricTilt, 135.0f}, {"front", 0.0f, 180.0f}, {"back", 0.0f, 0.0f},
        {"left", 0.0f, -90.0f},         {"right", 0.0f, 90.0f},  {"top", 90.0f, 180.0f},
        {"bottom", -90.0f, 180.0f},
    };
    return views;
}

bool applyNamedView(const std::string& name, RenderOptions& options) {
    for (const NamedView& view : namedViews()) {
        if (name == view.name) {
            options.tiltAngle = view.tiltAngle;
            options.turnAngle = view.turnAngle;
            return true;
        }
    }
    return false;
}

const std::vector<NamedMode>& namedModes() {
    static const std::vector<NamedMode> modes = {{"fill", PolygonStyle::fill},
                                                 {"wire", PolygonStyle::line},
                                                 {"points", PolygonStyle::point}};
    return modes;
}

bool applyNamedMode(const std::string& name, RenderOptions& options) {
    for (const NamedMode& mode : namedModes()) {
        if (name == mode.name) {
            options.style = mode.style;
            return true;
        }
    }
    return false;
}

bool parseColor(const std::string& text, Rgba& color) {
    for (const NamedColor& named : namedColors) {
        if (text == named.name) {
            color = named.color;
            return true;
        }
    }
    // The empty test comes first so that text[0] is a real character.
    if (text.empty() || text[0] != '#') return false;
    const std::string digits = text.substr(1);
    // Length and digits are both checked before `color` is touched, which also keeps every hexByte
    // offset within the string.
    if ((digits.size() != 6 && digits.size() != 8) || !allHexDigits(digits)) return false;
    // "#80ff0040" gives 128, 255, 0 and alpha 64; "#80ff00" gives the same colour with alpha 255.
    color = {hexByte(digits, 0), hexByte(digits, 2), hexByte(digits, 4),
             digits.size() == 8 ? hexByte(digits, 6) : uint8_t(255)};
    return true;
}
