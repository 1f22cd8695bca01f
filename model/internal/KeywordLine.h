#pragma once

#include <stlmesh/Float3.h>

namespace stlmesh {

// What a line of an ASCII STL file that mentions "facet" or "vertex" could
// mean, with its numbers already converted; which meaning it takes depends
// on whether a facet is open when it is followed.
struct KeywordLine {
    bool mentionsFacet;
    bool mentionsVertex;
    bool mentionsEndfacet;
    bool hasCorner;      // mentions "vertex" and has at least four fields
    Float3 facetNormal;  // fields 3 to 5 when there are five, else zero: none given
    Float3 corner;       // fields 2 to 4, where hasCorner
};

}  // namespace stlmesh
