#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/Float3.h>

#include "KeywordLine.h"
#include "SoupArray.h"

namespace stlmesh {

// The soup of the facets of an ASCII STL file, or of a stretch of one: per
// facet that has a corner one faceNormals entry; per corner its three floats
// in positions and the number of its facet in cornerFacets.
struct FacetSoup {
    SoupArray<float> positions;
    SoupArray<uint32_t> cornerFacets;
    std::vector<Float3> faceNormals;

    void clear() {
        positions.clear();
        cornerFacets.clear();
        faceNormals.clear();
    }
};

// Where a follower stands between two lines.
struct FacetState {
    bool insideFacet = false;
    bool facetHasCorner = false;
    Float3 openNormal{};  // the open facet's, until its first corner
};

// Follows keyword lines in file order and appends what they mean to a soup.
// Outside a facet, a line that mentions "facet" opens one with its normal.
// Inside, a line that mentions "vertex" adds its corner (if it has one);
// otherwise a line that mentions "endfacet" closes the facet.
//
// A facet keeps its normal only once it has a corner, so that faceNormals
// stays one entry per triangle the facets made; every later triangle would
// take its neighbour's normal in the smoothing build otherwise. The normal of
// an open facet is therefore held here until its first corner arrives.
class FacetFollower {
public:
    // The soup's facets are numbered from firstFacet on: a stretch can be
    // numbered as the whole file's soup will number it.
    explicit FacetFollower(FacetSoup& target, uint32_t firstFacetNumber = 0)
        : soup(target), firstFacet(firstFacetNumber) {}

    void follow(const KeywordLine& line);
    void closeFacet() { state.insideFacet = false; }

    const FacetState& where() const { return state; }
    // Goes on from where another follower stopped, as if its lines had been
    // followed here; where that one's open facet has a corner, that facet is
    // taken to be the one numbered just before this soup's next facet.
    void continueFrom(const FacetState& other) { state = other; }

private:
    FacetSoup& soup;
    const uint32_t firstFacet;
    FacetState state;
};

// Whether a stretch of keyword lines has reached a point where the facet
// state no longer depends on the state it was started in: started outside a
// facet or inside one, the lines so far have left both closed. From there on
// the stretch means the same wherever it starts. Whether the open facet had
// a corner does not matter: it changes what a corner does, never when the
// facet closes.
class FacetStateMerge {
public:
    // Returns true once the two have merged.
    bool follow(const KeywordLine& line);

private:
    static bool insideAfter(bool inside, const KeywordLine& line);
    bool startedOutsideIsInside = false;
    bool startedInsideIsInside = true;
};

}  // namespace stlmesh
