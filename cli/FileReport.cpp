#include "FileReport.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "JsonLine.h"

namespace {

std::string pointText(const Double3& p) {
    std::ostringstream text;
    text << '(' << p.x << ", " << p.y << ", " << p.z << ')';
    return text.str();
}

}  // namespace

void FileReport::printText(std::ostream& out) const {
    size_t labelWidth = 0;
    for (const ReportField& field : report.fields())
        labelWidth = std::max(labelWidth, std::strlen(field.label));
    std::ostringstream block;
    block << filePath << '\n';
    for (const ReportField& field : report.fields()) {
        block << "  " << field.label << ':'
              << std::string(labelWidth - std::strlen(field.label) + 1, ' ');
        switch (field.kind) {
            case ReportField::Kind::text:
                block << field.text;
                break;
            case ReportField::Kind::count:
                block << field.count;
                break;
            // The float was widened to double when stored; printed as the viewer does.
            case ReportField::Kind::floatNumber:
            case ReportField::Kind::doubleNumber:
                block << field.number;
                break;
            case ReportField::Kind::flag:
                block << (field.flag ? "yes" : "no");
                break;
            case ReportField::Kind::point:
                block << pointText(field.point);
                break;
            case ReportField::Kind::box:
                block << field.box.toText();
                break;
        }
        block << '\n';
    }
    out << block.str();
}

void FileReport::printJson(std::ostream& out) const {
    JsonLine line;
    line.addString("file", filePath);
    for (const ReportField& field : report.fields()) {
        switch (field.kind) {
            case ReportField::Kind::text:
                line.addString(field.key, field.text);
                break;
            case ReportField::Kind::count:
                line.addCount(field.key, field.count);
                break;
            case ReportField::Kind::floatNumber:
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
    out << line.text() << '\n';
}
