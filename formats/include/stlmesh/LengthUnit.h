#pragma once

#include <string>

namespace stlmesh {

// The units of length a 3MF file may declare for its coordinates, as one
// table: the name the file (and --unit) spells and the millimetres in one.
enum class LengthUnit { micron, millimeter, centimeter, inch, foot, meter };

struct LengthUnitRow {
    LengthUnit unit;
    const char* name;  // as 3MF spells it: "millimeter"
    double millimeters;
};

// The row of a unit.
const LengthUnitRow& lengthUnitRow(LengthUnit unit);

// The unit of that name ("inch"); false, unit untouched, when unknown.
bool lengthUnitNamed(const std::string& name, LengthUnit& unit);

// The known names for a message: "micron, millimeter, ...".
std::string lengthUnitNameList();

}  // namespace stlmesh
