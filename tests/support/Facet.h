#pragma once

#include <stlmesh/Float3.h>

// One facet of a triangle soup as STL stores it: the normal the file gives
// and three corners.
struct Facet {
    stlmesh::Float3 normal;
    stlmesh::Float3 corners[3];
};
