#include "FacetFollower.h"

namespace stlmesh {

// The "vertex" test comes first, so a line holding both words adds a corner.
void FacetFollower::follow(const KeywordLine& line) {
    if (!state.insideFacet) {
        if (!line.mentionsFacet) return;
        state = FacetState{true, false, line.facetNormal};
    } else if (line.mentionsVertex) {
        if (!line.hasCorner) return;
        if (!state.facetHasCorner) soup.faceNormals.push_back(state.openNormal);
        state.facetHasCorner = true;
        soup.positions.insert(soup.positions.end(), {line.corner.x, line.corner.y, line.corner.z});
        soup.cornerFacets.push_back(firstFacet + uint32_t(soup.faceNormals.size()) - 1);
    } else if (line.mentionsEndfacet) {
        closeFacet();
    }
}

bool FacetStateMerge::follow(const KeywordLine& line) {
    startedOutsideIsInside = insideAfter(startedOutsideIsInside, line);
    startedInsideIsInside = insideAfter(startedInsideIsInside, line);
    return !startedOutsideIsInside && !startedInsideIsInside;
}

// As FacetFollower::follow moves between outside and inside.
bool FacetStateMerge::insideAfter(bool inside, const KeywordLine& line) {
    if (!inside) return line.mentionsFacet;
    return line.mentionsVertex || !line.mentionsEndfacet;
}

}  // namespace stlmesh
