#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <stlmesh/BoundingBox.h>
#include <stlmesh/Double3.h>

namespace stlmesh {

// One named value of a report: a label for people, a key for scripts, and a
// value of one kind. Labels and keys are static strings.
struct ReportField {
    enum class Kind { text, count, floatNumber, doubleNumber, flag, point, box };

    const char* label = "";
    const char* key = "";
    Kind kind = Kind::text;
    // The value does not exist (the box of a mesh without a finite point and
    // its centre and radius): null in JSON, "empty" or "none" in text.
    bool absent = false;
    std::string text;
    uint64_t count = 0;
    double number = 0;  // a float field holds its float, widened exactly
    bool flag = false;
    Double3 point;
    BoundingBox box;
};

// The fields of a report in the order they are shown. The reports themselves
// (infoReport, healthReport) are defined once in the library, so every front
// end (stltool's text and JSON, the Python module's dicts) shows the same
// keys with the same values; only the printing is theirs.
class ReportFields {
public:
    void addText(const char* label, const char* key, std::string value);
    void addCount(const char* label, const char* key, uint64_t value);
    void addFloat(const char* label, const char* key, float value);
    void addDouble(const char* label, const char* key, double value);
    void addFlag(const char* label, const char* key, bool value);
    void addPoint(const char* label, const char* key, const Double3& value);
    // An empty box (BoundingBox::isEmpty) is absent.
    void addBox(const char* label, const char* key, const BoundingBox& value);
    void addAbsent(const char* label, const char* key, ReportField::Kind kind);

    const std::vector<ReportField>& fields() const { return all; }

private:
    ReportField& add(const char* label, const char* key, ReportField::Kind kind);

    std::vector<ReportField> all;
};

}  // namespace stlmesh
