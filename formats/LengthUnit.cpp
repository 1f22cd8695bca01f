/*
 * Looks units of length up, by value or by exact-case name, in one constant table that also gives
 * each unit's size in millimetres; the three functions walk the same rows, so they agree on
 * spelling and order.
 */
#include <stlmesh/LengthUnit.h>

namespace stlmesh {

namespace {

const LengthUnitRow kUnits[] = {
    {LengthUnit::micron, "micron", 0.001},
    {LengthUnit::millimeter, "millimeter", 1.0},
    {LengthUnit::centimeter, "centimeter", 10.0},
    {LengthUnit::inch, "inch", 25.4},
    {LengthUnit::foot, "foot", 304.8},
    {LengthUnit::meter, "meter", 1000.0},
};

}  // namespace

const LengthUnitRow& lengthUnitRow(LengthUnit unit) {
    for (const LengthUnitRow& row : kUnits) {
        if (row.unit == unit) return row;
    }
    // Reached by a value that has no row; index 1 is millimeter, so that row must stay second.
    return kUnits[1];
}

bool lengthUnitNamed(const std::string& name, LengthUnit& unit) {
    for (const LengthUnitRow& row : kUnits) {
        if (name == row.name) {
            unit = row.unit;
            return true;
        }
    }
    return false;
}

std::string lengthUnitNameList() {
    std::string list;
    for (const LengthUnitRow& row : kUnits) {
        if (!list.empty()) list += ", ";
        list += row.name;
    }
    return list;
}

}  // namespace stlmesh
