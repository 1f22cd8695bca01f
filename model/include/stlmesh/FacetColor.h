#pragma once

#include <cstdint>

namespace stlmesh {

// Colour that binary STL files give their facets in each record's two
// attribute bytes. Two conventions are in use, told apart by the header:
// - solidView: bit 15 set means the facet's colour is valid, with red in
//   bits 10-14, green in 5-9 and blue in 0-4; a facet without the bit has no
//   colour of its own.
// - materialise: the 80-byte header holds "COLOR=" and then four bytes R, G,
//   B, A, the object's colour. Bit 15 clear means the facet has a colour of
//   its own, red in bits 0-4, green in 5-9, blue in 10-14; bit 15 set means
//   the object's colour.
// A file whose header holds "COLOR=" (with its four bytes inside the header)
// is materialise; any other is solidView when a facet has bit 15 set, else
// it has no colour at all.
enum class StlColorConvention { none, solidView, materialise };

// "none", "solidview" or "materialise".
const char* colorConventionName(StlColorConvention convention);

// One facet's colour, 8 bits a channel (five-bit channels widened so that 31
// gives 255). Alpha 0 means the facet has no colour of its own and is drawn
// in the material's; a facet colour of its own has alpha 255, the object's
// colour the header's alpha.
struct FacetColor {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    bool operator==(const FacetColor& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const FacetColor& other) const { return !(*this == other); }
};

// How a file's header asks its attributes to be read and written.
struct StlColorScheme {
    StlColorConvention convention = StlColorConvention::none;
    FacetColor objectColor;  // materialise only

    // The colour of a record whose attribute bytes are `attribute` (first
    // byte low); under none, no colour.
    FacetColor decode(uint16_t attribute) const;
    // The attribute that decodes to `color` as closely as five bits allow
    // (under materialise the object's colour itself is written as bit 15);
    // 0 under none.
    uint16_t encode(const FacetColor& color) const;
};

}  // namespace stlmesh
