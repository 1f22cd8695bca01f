/*
 * Formats a box as text and derives its emptiness, centre and half diagonal. The floats are
 * widened to double before any arithmetic, and the centre handles each axis on its own.
 */
#include <cmath>
#include <iomanip>
#include <sstream>

#include <stlmesh/BoundingBox.h>

namespace stlmesh {

namespace {

double midpoint(float minimum, float maximum) {
    return minimum > maximum ? 0.0 : (double(minimum) + double(maximum)) * 0.5;
}

}  // namespace

std::string BoundingBox::toText() const {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3);
    text << "(" << double(minX) << ", " << double(minY) << ", " << double(minZ) << ") - ";
    text << "(" << double(maxX) << ", " << double(maxY) << ", " << double(maxZ) << ")";
    return text.str();
}

bool BoundingBox::isEmpty() const {
    // A flat box, with a minimum equal to its maximum, is not empty.
    return minX > maxX || minY > maxY || minZ > maxZ;
}

Double3 BoundingBox::center() const {
    return Double3{midpoint(minX, maxX), midpoint(minY, maxY), midpoint(minZ, maxZ)};
}

double BoundingBox::halfDiagonal() const {
    const double hx = (double(maxX) - double(minX)) * 0.5;
    const double hy = (double(maxY) - double(minY)) * 0.5;
    const double hz = (double(maxZ) - double(minZ)) * 0.5;
    // Sides of 2, 4 and 4 give halves 1, 2 and 2, so the result is 3.
    return std::sqrt((hx * hx + hy * hy) + hz * hz);
}

}  // namespace stlmesh
