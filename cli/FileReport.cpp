#include "FileReport.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "JsonLine.h"

namespace {

std::string pointText(const Float3& p) {
    std::ostringstream text;
    text << '(' << p.x << ", " << p.y << ", " << p.z << ')';
    return text.str();
}

}  // namespace

FileReport::Field& FileReport::add(const char* label, const char* key, Kind kind) {
    Field& field = fields.emplace_back();
    field.label = label;
    field.key = key;
    field.kind = kind;
    return field;
}

void FileReport::addText(const char* label, const char* key, std::string value) {
    add(label, key, Kind::text).text = std::move(value);
}

void FileReport::addCount(const char* label, const char* key, uint64_t value) {
    add(label, key, Kind::count).count = value;
}

void FileReport::addFloat(const char* label, const char* key, float value) {
    add(label, key, Kind::floatNumber).number = value;
}

void FileReport::addDouble(const char* label, const char* key, double value) {
    add(label, key, Kind::doubleNumber).number = value;
}

void FileReport::addFlag(const char* label, const char* key, bool value) {
    add(label, key, Kind::flag).flag = value;
}

void FileReport::addPoint(const char* label, const char* key, const Float3& value) {
    add(label, key, Kind::point).point = value;
}

void FileReport::addBox(const char* label, const char* key, const BoundingBox& value) {
    add(label, key, Kind::box).box = value;
}

void FileReport::printText(std::ostream& out) const {
    size_t labelWidth = 0;
    for (const Field& field : fields) labelWidth = std::max(labelWidth, std::strlen(field.label));
    std::ostringstream block;
    block << filePath << '\n';
    for (const Field& field : fields) {
        block << "  " << field.label << ':'
              << std::string(labelWidth - std::strlen(field.label) + 1, ' ');
        switch (field.kind) {
            case Kind::text:
                block << field.text;
                break;
            case Kind::count:
                block << field.count;
                break;
            // The float was widened to double when stored; printed as the viewer does.
            case Kind::floatNumber:
            case Kind::doubleNumber:
                block << field.number;
                break;
            case Kind::flag:
                block << (field.flag ? "yes" : "no");
                break;
            case Kind::point:
                block << pointText(field.point);
                break;
            case Kind::box:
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
    for (const Field& field : fields) {
        switch (field.kind) {
            case Kind::text:
                line.addString(field.key, field.text);
                break;
            case Kind::count:
                line.addCount(field.key, field.count);
                break;
            case Kind::floatNumber:
                line.addFloat(field.key, float(field.number));
                break;
            case Kind::doubleNumber:
                line.addDouble(field.key, field.number);
                break;
            case Kind::flag:
                line.addBool(field.key, field.flag);
                break;
            case Kind::point:
                line.addPoint(field.key, field.point);
                break;
            case Kind::box: {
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
