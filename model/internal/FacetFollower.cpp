#include "FacetFollower.h"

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
        soup.cornerFacets.push_back(uint32_t(soup.faceNormals.size() - 1));
    } else if (line.mentionsEndfacet) {
        closeFacet();
    }
}

bool FacetStateMerge::follow(const KeywordLine& line) {
    for (State& state : states) state = next(state, line);
    return states[0] == outside && states[1] == outside && states[2] == outside;
}

FacetStateMerge::State FacetStateMerge::next(State state, const KeywordLine& line) {
    if (state == outside) return line.mentionsFacet ? insideWithoutCorner : outside;
    if (line.mentionsVertex) return line.hasCorner ? insideWithCorner : state;
    return line.mentionsEndfacet ? outside : state;
}
