/*
 * Measures the UTF-8 sequence starting at a given byte, or returns 0 if it is malformed or cut
 * off. The lead byte sets the length and the second byte's range.
 */
#include <stlmesh/Utf8Sequence.h>

namespace stlmesh {

size_t utf8SequenceLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    if (i >= text.size()) return 0;
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    // Narrowing this range rejects overlong forms (after E0 and F0), surrogates (after ED) and
    // values above U+10FFFF (after F4).
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first so that no byte past the end is read.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

}  // namespace stlmesh
