/*
 * Turns a name into text for a terminal in one pass from left to right. Printable ASCII and
 * well-formed UTF-8 pass through, while control characters and stray bytes become C-style escapes.
 */
#include <cstdio>

#include <stlmesh/ShownName.h>
#include <stlmesh/Utf8Sequence.h>

namespace stlmesh {

namespace {

// Padding to three digits keeps a digit that follows in the name apart from the escape: byte 1
// before the character 2 gives \0012.
void appendOctal(std::string& text, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", unsigned(byte));
    text += escape;
}

void appendControl(std::string& text, unsigned char byte) {
    switch (byte) {
        case '\a':
            text += "\\a";
            return;
        case '\b':
            text += "\\b";
            return;
        case '\t':
            text += "\\t";
            return;
        case '\n':
            text += "\\n";
            return;
        case '\v':
            text += "\\v";
            return;
        case '\f':
            text += "\\f";
            return;
        case '\r':
            text += "\\r";
            return;
        default:
            appendOctal(text, byte);
    }
}

}  // namespace

std::string shownName(const std::string& name) {
    std::string text;
    text.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7F) {
            appendControl(text, byte);
            ++i;
        } else if (byte < 0x80) {
#ifndef _WIN32
            // Doubling keeps a typed backslash and n distinct from an escaped newline. On Windows
            // the backslash separates path parts and stays single.
            if (byte == '\\') text += '\\';
#endif
            text += char(byte);
            ++i;
        } else {
            const size_t length = utf8SequenceLength(name, i);
            // U+0080 to U+009F are well-formed as C2 80 to C2 9F, yet are control characters.
            // Testing the length first ensures that name[i + 1] exists.
            const bool c1Control =
                length == 2 && byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
            if (length == 0 || c1Control) {
                // A bad byte is escaped alone and the scan resumes right after it, so E2 followed
                // by A gives \342A and the A survives.
                const size_t escaped = c1Control ? 2 : 1;
                for (size_t k = 0; k < escaped; ++k)
                    appendOctal(text, static_cast<unsigned char>(name[i + k]));
                i += escaped;
            } else {
                text.append(name, i, length);
                i += length;
            }
        }
    }
    return text;
}

}  // namespace stlmesh
