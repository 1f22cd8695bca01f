#include "JsonLine.h"

#include <cmath>
#include <cstdio>

#include <stlmesh/Utf8Sequence.h>

using stlmesh::Double3;
using stlmesh::Float3;
using stlmesh::utf8SequenceLength;

namespace {

void appendUnicodeEscape(std::string& text, unsigned codeUnit) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", codeUnit);
    text += escape;
}

// Quotes, backslashes and control characters are escaped; valid UTF-8 is
// kept as it is. A byte that is not part of valid UTF-8 (a file name may
// hold any) becomes the lone surrogate U+DC00 + byte, as Python's
// "surrogateescape" decodes it, so the line stays valid UTF-8 and a reader
// can get the original bytes back (os.fsencode in Python).
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t length = utf8SequenceLength(text, i);
        if (byte == '"' || byte == '\\') {
            result += '\\';
            result += char(byte);
        } else if (byte < 0x20) {
            appendUnicodeEscape(result, byte);
        } else if (length == 0) {
            appendUnicodeEscape(result, 0xDC00u + byte);
        } else {
            result.append(text, i, length);
            i += length;
            continue;
        }
        ++i;
    }
    return result + "\"";
}

std::string number(double value, int significantDigits) {
    if (!std::isfinite(value)) return "null";
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.*g", significantDigits, value);
    return digits;
}

std::string floatNumber(float value) {
    return number(double(value), 9);
}

}  // namespace

void JsonLine::startMember(const char* key) {
    if (!members.empty()) members += ',';
    members += quoted(key);
    members += ':';
}

void JsonLine::addString(const char* key, const std::string& value) {
    startMember(key);
    members += quoted(value);
}

void JsonLine::addCount(const char* key, uint64_t value) {
    startMember(key);
    members += std::to_string(value);
}

void JsonLine::addFloat(const char* key, float value) {
    startMember(key);
    members += floatNumber(value);
}

void JsonLine::addDouble(const char* key, double value) {
    startMember(key);
    members += number(value, 17);
}

void JsonLine::addBool(const char* key, bool value) {
    startMember(key);
    members += value ? "true" : "false";
}

void JsonLine::addNull(const char* key) {
    startMember(key);
    members += "null";
}

void JsonLine::addPoint(const char* key, const Float3& value) {
    startMember(key);
    members +=
        '[' + floatNumber(value.x) + ',' + floatNumber(value.y) + ',' + floatNumber(value.z) + ']';
}

void JsonLine::addDoublePoint(const char* key, const Double3& value) {
    startMember(key);
    members +=
        '[' + number(value.x, 17) + ',' + number(value.y, 17) + ',' + number(value.z, 17) + ']';
}

void JsonLine::addObject(const char* key, const JsonLine& value) {
    startMember(key);
    members += value.text();
}
