#pragma once

#include <cstdint>
#include <string>

#include <stlmesh/Double3.h>
#include <stlmesh/Float3.h>

// One JSON object on one line, built member by member, for JSON Lines output.
// Numbers keep every bit: a float is written with 9 significant digits and a
// double with 17, enough to read back the same value. JSON has no infinity
// or NaN; such a number is written as null.
class JsonLine {
public:
    void addString(const char* key, const std::string& value);
    void addCount(const char* key, uint64_t value);
    void addFloat(const char* key, float value);
    void addDouble(const char* key, double value);
    void addBool(const char* key, bool value);
    void addNull(const char* key);
    // An array of three floats.
    void addPoint(const char* key, const stlmesh::Float3& value);
    // An array of three doubles.
    void addDoublePoint(const char* key, const stlmesh::Double3& value);
    // A nested object, given as the text of a finished JsonLine.
    void addObject(const char* key, const JsonLine& value);

    // The object's text, without a line end.
    std::string text() const { return "{" + members + "}"; }

private:
    void startMember(const char* key);

    std::string members;
};
