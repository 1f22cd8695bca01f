#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "BoundingBox.h"
#include "Float3.h"

// One file's results as named fields, each with a label for people and a key
// for scripts, printed either as an indented block under the file's path or
// as one JSON object per line ("file" first, then the keys in order).
class FileReport {
public:
    explicit FileReport(std::string path) : filePath(std::move(path)) {}

    void addText(const char* label, const char* key, std::string value);
    void addCount(const char* label, const char* key, uint64_t value);
    void addFloat(const char* label, const char* key, float value);
    void addDouble(const char* label, const char* key, double value);
    void addFlag(const char* label, const char* key, bool value);
    void addPoint(const char* label, const char* key, const Float3& value);
    // As the viewer prints it; in JSON {"min": [x, y, z], "max": [x, y, z]}.
    void addBox(const char* label, const char* key, const BoundingBox& value);

    // Numbers in the viewer's format: 6 significant digits, the box with
    // 3 decimals.
    void printText(std::ostream& out) const;
    void printJson(std::ostream& out) const;

private:
    enum class Kind { text, count, floatNumber, doubleNumber, flag, point, box };
    struct Field {
        const char* label = "";
        const char* key = "";
        Kind kind = Kind::text;
        std::string text;
        uint64_t count = 0;
        double number = 0;
        bool flag = false;
        Float3 point{};
        BoundingBox box;
    };

    Field& add(const char* label, const char* key, Kind kind);

    std::string filePath;
    std::vector<Field> fields;
};
