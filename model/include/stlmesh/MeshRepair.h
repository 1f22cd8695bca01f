#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/Float3.h>
#include <stlmesh/MeshHealth.h>
#include <stlmesh/StlFacetWriting.h>

namespace stlmesh {

class StlModel;
struct PositionMesh;

// Makes a triangle mesh printable: a closed, manifold, consistently wound
// solid that faces outward, as far as that can be done without guessing.
//
// The steps, in order, each on the result of the one before:
//  1. Merge (only with a tolerance above zero): a position within `tolerance`
//     (Euclidean) of an earlier kept position moves onto the lowest-numbered
//     such one. Without it positions join only when exactly equal, as the
//     read and the check join them.
//  2. Remove degenerate facets: those with two corners at one position or
//     with a corner that is not finite, and those of zero area.
//  3. Remove exact duplicates: a facet with the corner positions of an
//     earlier one, in any order and either winding.
//     Zero-area facets and duplicates go only where no edge of two or more
//     facets is left with one: a sliver at a T-junction, whose every edge has
//     one other facet, closes the surface there, and so does the copy of a
//     facet whose edges only the two copies share; they stay.
//  4. Remove small components (only with smallComponentFacets above zero):
//     facets joined through shared edges, in groups of fewer facets.
//  5. Orient: in every component joined through manifold edges (edges of two
//     facets), the facets are turned to agree with their neighbours, keeping
//     the side most of the component's facets already had.
//  6. Fill holes: every boundary loop of at most maxHoleEdges edges is closed
//     with the triangulation of its corners that keeps the largest bend
//     between neighbouring facets (the new ones and the surface around the
//     hole) smallest, and of those the least area, wound to agree with the
//     surface around. A triangulation never adds an edge the mesh already
//     has. Longer loops, chains of boundary edges that close no loop, and
//     loops no triangulation can close stay open and are counted.
//  7. Face outward: a closed component with negative signed volume is turned
//     inside out, unless another closed component encloses it: a cavity faces
//     inward and a solid nested in another faces outward, and only the file
//     can say which it meant, so an enclosed component keeps its side.
//  8. Normals: a facet that kept its corners in order keeps the normal its
//     file gave when that normal agrees with its winding; every other facet
//     gets the right-hand-rule unit normal of its corners.
//
// Nothing is guessed: an edge of three or more facets stays as it is and is
// counted, and so are edges the orientation cannot make agree (a one-sided
// surface). A sound mesh without degenerate or duplicate facets comes out
// unchanged: the same triangles, corners in the same order, the same normals.
// Only whole triangles are repaired; surplus corners are dropped.
struct MeshRepairOptions {
    float tolerance = 0.0f;             // merge distance; 0 (or NaN): exact only
    uint32_t maxHoleEdges = 64;         // 0: fill no hole
    uint32_t smallComponentFacets = 0;  // 0: remove no component
};

// What each step changed, and the check of the result.
struct MeshRepairReport {
    uint32_t verticesMerged = 0;
    uint32_t degenerateFacetsRemoved = 0;
    uint32_t duplicateFacetsRemoved = 0;
    uint32_t smallComponentsRemoved = 0;
    uint32_t smallComponentFacetsRemoved = 0;
    uint32_t facetsFlipped = 0;  // facets of the input written in the other winding
    uint32_t componentsTurnedOutward = 0;
    uint32_t holesFilled = 0;
    uint32_t facetsAdded = 0;
    uint32_t holesTooLarge = 0;      // loops of more than maxHoleEdges edges
    uint32_t holesNotLoops = 0;      // chains of boundary edges that close no loop
    uint32_t holesUnfillable = 0;    // every triangulation would repeat an edge
    uint32_t normalsRecomputed = 0;  // facets of the input given a new normal
    uint32_t unorientableEdges = 0;  // manifold edges orientation left disagreeing
    MeshHealth after;                // the check of the repaired mesh

    // Whether the repair changed anything.
    bool changedAnything() const;
};

// The repaired mesh: triangle t is indices[3t .. 3t+2] into positions, with
// facetNormals[t]. Positions are numbered in order of first use.
struct RepairedMesh {
    std::vector<Float3> positions;
    std::vector<uint32_t> indices;
    std::vector<Float3> facetNormals;

    uint32_t triangleCount() const { return uint32_t(indices.size() / 3); }
    // The mesh as saveStlFacets writes it; valid while the mesh is unchanged.
    StlFacetArrays facetArrays() const {
        return {positions.data(), indices.data(), facetNormals.data(), triangleCount()};
    }
};

// Repairs the whole triangles of a mesh given as checkMeshHealth takes it
// (facetNormals[t] for t below facetNormalCount; a triangle beyond them has
// no normal to keep). Time about linear in the facets, apart from the hole
// fills (cubic in each loop's length, so bounded by maxHoleEdges) and the
// enclosure tests of inside-out closed components. Returns false, with
// result and report untouched, only when memory runs out.
bool repairMesh(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                uint32_t indexCount, const Float3* facetNormals, uint32_t facetNormalCount,
                const MeshRepairOptions& options, RepairedMesh& result, MeshRepairReport& report);

// The model's mesh with the facet normals its file gave.
bool repairMesh(const StlModel& model, const MeshRepairOptions& options, RepairedMesh& result,
                MeshRepairReport& report);

// The same, taking the model's mesh: the model is emptied (as by clear())
// as soon as the repair holds what it needs of it, so that its arrays and
// the repair's are not held at once, and is empty afterwards whatever the
// outcome.
bool repairMesh(StlModel&& model, const MeshRepairOptions& options, RepairedMesh& result,
                MeshRepairReport& report);

// The same for a mesh read by position (readPositionMesh), with the same
// result as the repair of the model read from that file. The mesh is used
// up: its indices, already position ids, and its face normals become the
// repair's without a weld or a copy, and its vertices are given back as soon
// as the repair holds its positions. The mesh is empty afterwards whatever
// the outcome.
bool repairMesh(PositionMesh&& mesh, const MeshRepairOptions& options, RepairedMesh& result,
                MeshRepairReport& report);

}  // namespace stlmesh
