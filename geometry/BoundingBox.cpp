#include "BoundingBox.h"

#include <iomanip>
#include <sstream>

std::string BoundingBox::toText() const {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3);
    text << "(" << double(minX) << ", " << double(minY) << ", " << double(minZ) << ") - ";
    text << "(" << double(maxX) << ", " << double(maxY) << ", " << double(maxZ) << ")";
    return text.str();
}
