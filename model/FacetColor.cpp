/*
 * Translates between a facet's 16-bit attribute and a colour of 8 bits per channel. Both colour
 * conventions pack five bits per channel, but in opposite channel order and with opposite use of
 * the top bit: solidView sets it for a facet with its own colour, materialise for one that takes
 * objectColor. A change to decode therefore needs its mirror in encode.
 */
#include <stlmesh/FacetColor.h>

namespace stlmesh {

namespace {

constexpr uint16_t kValidBit = 0x8000;

uint8_t widened(uint16_t attribute, int shift) {
    const uint8_t five = uint8_t((attribute >> shift) & 0x1F);
    // Repeating the top three bits at the bottom stretches 0..31 over 0..255: 31 gives 248 | 7 =
    // 255, and 16 gives 128 | 4 = 132.
    return uint8_t(five << 3 | five >> 2);
}

uint16_t narrowed(uint8_t channel, int shift) {
    return uint16_t((channel >> 3) << shift);
}

}  // namespace

const char* colorConventionName(StlColorConvention convention) {
    switch (convention) {
        case StlColorConvention::solidView:
            return "solidview";
        case StlColorConvention::materialise:
            return "materialise";
        case StlColorConvention::none:
            break;
    }
    return "none";
}

FacetColor StlColorScheme::decode(uint16_t attribute) const {
    switch (convention) {
        case StlColorConvention::solidView:
            if ((attribute & kValidBit) == 0) return FacetColor{};
            return {widened(attribute, 10), widened(attribute, 5), widened(attribute, 0), 255};
        case StlColorConvention::materialise:
            if ((attribute & kValidBit) != 0) return objectColor;
            return {widened(attribute, 0), widened(attribute, 5), widened(attribute, 10), 255};
        case StlColorConvention::none:
            break;
    }
    return FacetColor{};
}

uint16_t StlColorScheme::encode(const FacetColor& color) const {
    switch (convention) {
        case StlColorConvention::solidView:
            if (color.a == 0) return 0;
            return uint16_t(kValidBit | narrowed(color.r, 10) | narrowed(color.g, 5) |
                            narrowed(color.b, 0));
        case StlColorConvention::materialise:
            // A colour with zero alpha cannot be stored, so it reads back as objectColor.
            if (color == objectColor || color.a == 0) return kValidBit;
            return uint16_t(narrowed(color.r, 0) | narrowed(color.g, 5) | narrowed(color.b, 10));
        case StlColorConvention::none:
            break;
    }
    return 0;
}

}  // namespace stlmesh
