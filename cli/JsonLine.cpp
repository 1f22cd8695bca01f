#include "JsonLine.h"

#include <cmath>
#include <cstdio>

using stlmesh::Double3;
using stlmesh::Float3;

namespace {

// Quotes, backslashes and control characters are escaped; every other byte,
// UTF-8 included, is kept as it is.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          unsigned(static_cast<unsigned char>(c)));
            result += escape;
        } else {
            result += c;
        }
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
