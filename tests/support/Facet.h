#pragma once

#include "Float3.h"

// One facet of a triangle soup as STL stores it: the normal the file gives
// and three corners.
struct Facet {
    Float3 normal;
    Float3 corners[3];
};
