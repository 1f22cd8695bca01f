// Which models a picture may draw with their back faces culled: only those
// whose every back face lies behind a front face.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BackFaceCulling.h"
#include "RenderFixtures.h"

using stlmesh::Float3;

namespace {

using namespace renderFixtures;

// Swapping two corners turns (a, b, c) into (a, c, b), which reverses the winding; the normal is
// negated too, so both still agree on which side is the front.
Facet reversed(Facet facet) {
    std::swap(facet.corners[1], facet.corners[2]);
    facet.normal = {-facet.normal.x, -facet.normal.y, -facet.normal.z};
    return facet;
}

// Works on its own copy, so the caller's facets stay put. Normals are left alone because a shift
// does not turn a facet.
std::vector<Facet> movedBy(std::vector<Facet> facets, const Float3& by) {
    for (Facet& facet : facets)
        for (Float3& corner : facet.corners)
            corner = {corner.x + by.x, corner.y + by.y, corner.z + by.z};
    return facets;
}

// The cube from 0 to 2, with -0 in place of +0 in the facets that touch x = 0
// from the side of y = 0.
std::vector<Facet> cubeWithNegativeZeros() {
    std::vector<Facet> facets = movedBy(fixtures::cubeFacets(1.0f), {1.0f, 1.0f, 1.0f});
    // Only every third facet is changed, so a corner can be written as -0 in one facet and +0 in
    // its neighbour. The comparison below is true for both zeros, but their bits differ, and a
    // mesh that matched corners by bits would look open here.
    for (size_t i = 0; i < facets.size(); i += 3)
        for (Float3& corner : facets[i].corners)
            if (corner.x == 0.0f) corner.x = -0.0f;
    return facets;
}

TEST(BackFacesHidden, OnlyForClosedMeshesThatEncloseAPositiveVolume) {
    const std::vector<Facet> cube = fixtures::cubeFacets(1.0f);
    const Float3 corner = cube[0].corners[0];
    const Float3 other = cube[0].corners[1];
    const float nan = std::nanf("");
    struct CullingCase {
        const char* name;
        std::function<std::vector<Facet>()> facets;
        bool hidden;
    };
    const CullingCase cases[] = {
        {"closed cube", [&] { return cube; }, true},
        {"two cubes apart",
         [&] {
             std::vector<Facet> both = cube;
             // The cube is 2 wide, so a shift of 5 leaves a gap of 3 between the two.
             const std::vector<Facet> apart = movedBy(cube, {5.0f, 0.0f, 0.0f});
             both.insert(both.end(), apart.begin(), apart.end());
             return both;
         },
         true},
        // An edge of four triangles, two each way: still the surface of solids.
        {"two cubes sharing an edge",
         [&] {
             std::vector<Facet> both = cube;
             // Shifted by its full width in x and y, the second cube touches the first only along
             // one edge parallel to z.
             const std::vector<Facet> beside = movedBy(cube, {2.0f, 2.0f, 0.0f});
             both.insert(both.end(), beside.begin(), beside.end());
             return both;
         },
         true},
        {"-0 and +0 as one corner", [&] { return cubeWithNegativeZeros(); }, true},
        {"a triangle collapsed to a line",
         [&] {
             std::vector<Facet> facets = cube;
             // Two of the three corners are the same point, so this facet has no area and can
             // neither show nor hide anything.
             facets.push_back({{0, 0, 1}, {corner, corner, other}});
             return facets;
         },
         true},
        {"inside out",
         [&] {
             std::vector<Facet> facets;
             for (const Facet& facet : cube) facets.push_back(reversed(facet));
             return facets;
         },
         false},
        {"one facet missing", [&] { return std::vector<Facet>(cube.begin() + 1, cube.end()); },
         false},
        {"one facet wound the other way",
         [&] {
             std::vector<Facet> facets = cube;
             facets[3] = reversed(facets[3]);
             return facets;
         },
         false},
        {"a facet twice",
         [&] {
             std::vector<Facet> facets = cube;
             // The copy runs along its three edges in the same direction as the original, so those
             // edges no longer pair off one each way.
             facets.push_back(cube[5]);
             return facets;
         },
         false},
        {"a corner not a number",
         [&] {
             std::vector<Facet> facets = cube;
             // NaN compares unequal even to itself, so this corner cannot be matched with another
             // by value.
             facets.push_back({{0, 0, 1}, {corner, corner, {nan, 0.0f, 0.0f}}});
             return facets;
         },
         false},
        {"no triangles", [] { return std::vector<Facet>{}; }, false},
    };
    for (const CullingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const stlmesh::StlModel model =
            readModel(fixtures::writeFile("culling.stl", StlEncoder::binary(c.facets())));
        EXPECT_EQ(backFacesAreHidden(model), c.hidden);
    }
}

}  // namespace
