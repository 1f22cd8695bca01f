/*
 * Converts a report into a Python dict, one field at a time and in the report's order. The kind of
 * each field picks the Python type, and coordinates are widened to double on the way.
 */
#include "ReportDict.h"

#include <stlmesh/Float3.h>

namespace py = pybind11;
using stlmesh::Float3;
using stlmesh::ReportField;
using stlmesh::ReportFields;

namespace {

// Three coordinates, float or double.
template <class Point>
py::list pointList(const Point& point) {
    py::list list;
    list.append(double(point.x));
    list.append(double(point.y));
    list.append(double(point.z));
    return list;
}

py::object fieldValue(const ReportField& field) {
    // Tested before the kind, so the value members of an absent field are never read.
    if (field.absent) return py::none();
    switch (field.kind) {
        case ReportField::Kind::text:
            return py::str(field.text);
        case ReportField::Kind::count:
            return py::int_(field.count);
        case ReportField::Kind::floatNumber:
        case ReportField::Kind::doubleNumber:
            return py::float_(field.number);
        case ReportField::Kind::flag:
            return py::bool_(field.flag);
        case ReportField::Kind::point:
            return pointList(field.point);
        case ReportField::Kind::box: {
            py::dict box;
            box["min"] = pointList(Float3{field.box.minX, field.box.minY, field.box.minZ});
            box["max"] = pointList(Float3{field.box.maxX, field.box.maxY, field.box.maxZ});
            // The move hands the dict's own reference to the returned py::object rather than
            // taking a second one.
            return std::move(box);
        }
    }
    return py::none();
}

}  // namespace

py::dict reportDict(const ReportFields& report) {
    py::dict dict;
    // A repeated key would keep its first place in the dict but take the last value.
    for (const ReportField& field : report.fields()) dict[field.key] = fieldValue(field);
    return dict;
}
