/*
 * Turns a report's list of typed fields into either an aligned text block or a single JSON line.
 * Both printers walk the same fields in the same order and leave each value to a helper that
 * switches on the field's kind: valueText returns a string, addJsonValue appends a member to a
 * JsonLine. Both helpers test for an absent value before they look at the kind, so a new kind
 * needs a case in each switch.
 */
#include "FileReport.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include <stlmesh/ShownName.h>

#include "JsonLine.h"

using stlmesh::Double3;
using stlmesh::ReportField;
using stlmesh::shownName;

namespace {

std::string pointText(const Double3& p) {
    std::ostringstream text;
    text << '(' << p.x << ", " << p.y << ", " << p.z << ')';
    return text.str();
}

// A fresh stream has the default precision of 6, so 1234567.0 comes out as 1.23457e+06.
std::string numberText(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// As the viewer prints it; a float was widened to double when stored.
std::string valueText(const ReportField& field) {
    if (field.absent) return field.kind == ReportField::Kind::box ? "empty" : "none";
    switch (field.kind) {
        case ReportField::Kind::text:
            return field.text;
        case ReportField::Kind::count:
            return std::to_string(field.count);
        case ReportField::Kind::floatNumber:
        case ReportField::Kind::doubleNumber:
            return numberText(field.number);
        case ReportField::Kind::flag:
            return field.flag ? "yes" : "no";
        case ReportField::Kind::point:
            return pointText(field.point);
        case ReportField::Kind::box:
            return field.box.toText();
    }
    // Reached only if kind holds none of the listed values; the text is then empty.
    return {};
}

void addJsonValue(const ReportField& field, JsonLine& line) {
    if (field.absent) {
        line.addNull(field.key);
        return;
    }
    switch (field.kind) {
        case ReportField::Kind::text:
            line.addString(field.key, field.text);
            break;
        case ReportField::Kind::count:
            line.addCount(field.key, field.count);
            break;
        case ReportField::Kind::floatNumber:
            // The cast back to float loses nothing, as the value began as one, and it gives the
            // shorter form: 0.1f is written as 0.100000001, where addDouble would write
            // 0.10000000149011612.
            line.addFloat(field.key, float(field.number));
            break;
        case ReportField::Kind::doubleNumber:
            line.addDouble(field.key, field.number);
            break;
        case ReportField::Kind::flag:
            line.addBool(field.key, field.flag);
            break;
        case ReportField::Kind::point:
            line.addDoublePoint(field.key, field.point);
            break;
        case ReportField::Kind::box: {
            JsonLine box;
            box.addPoint("min", {field.box.minX, field.box.minY, field.box.minZ});
            box.addPoint("max", {field.box.maxX, field.box.maxY, field.box.maxZ});
            line.addObject(field.key, box);
            break;
        }
    }
}

}  // namespace

void FileReport::printText(std::ostream& out) const {
    size_t labelWidth = 0;
    for (const ReportField& field : report.fields())
        labelWidth = std::max(labelWidth, std::strlen(field.label));
    // Building the block in its own stream keeps the precision and flags set on out from changing
    // the numbers.
    std::ostringstream block;
    block << shownName(filePath) << '\n';
    for (const ReportField& field : report.fields()) {
        // Pads so that all values start in one column: with a longest label of 9 bytes, a label of
        // 4 gets 9 - 4 + 1 = 6 spaces after its colon, and the longest gets 1.
        block << "  " << field.label << ':'
              << std::string(labelWidth - std::strlen(field.label) + 1, ' ') << valueText(field)
              << '\n';
    }
    out << block.str();
}

void FileReport::printJson(std::ostream& out) const {
    JsonLine line;
    line.addString("file", filePath);
    for (const ReportField& field : report.fields()) addJsonValue(field, line);
    out << line.text() << '\n';
}
