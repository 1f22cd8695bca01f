/*
 * Builds a list of labelled values, each tagged with the kind of value it holds. The typed methods
 * go through add, which appends a field and returns it, then store the value in the member for
 * that kind. Fields keep the order of the calls.
 */
#include <stlmesh/ReportFields.h>

namespace stlmesh {

ReportField& ReportFields::add(const char* label, const char* key, ReportField::Kind kind) {
    ReportField& field = all.emplace_back();
    field.label = label;
    field.key = key;
    field.kind = kind;
    return field;
}

void ReportFields::addText(const char* label, const char* key, std::string value) {
    add(label, key, ReportField::Kind::text).text = std::move(value);
}

void ReportFields::addCount(const char* label, const char* key, uint64_t value) {
    add(label, key, ReportField::Kind::count).count = value;
}

// Shares the number member with addDouble; only the kind records that the value came from a float.
void ReportFields::addFloat(const char* label, const char* key, float value) {
    add(label, key, ReportField::Kind::floatNumber).number = value;
}

void ReportFields::addDouble(const char* label, const char* key, double value) {
    add(label, key, ReportField::Kind::doubleNumber).number = value;
}

void ReportFields::addFlag(const char* label, const char* key, bool value) {
    add(label, key, ReportField::Kind::flag).flag = value;
}

void ReportFields::addPoint(const char* label, const char* key, const Double3& value) {
    add(label, key, ReportField::Kind::point).point = value;
}

void ReportFields::addBox(const char* label, const char* key, const BoundingBox& value) {
    ReportField& field = add(label, key, ReportField::Kind::box);
    field.box = value;
    // An empty box is still listed, but marked absent.
    field.absent = value.isEmpty();
}

// Keeps the field's place and kind without storing a value.
void ReportFields::addAbsent(const char* label, const char* key, ReportField::Kind kind) {
    add(label, key, kind).absent = true;
}

}  // namespace stlmesh
