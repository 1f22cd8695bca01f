#pragma once

#include <cstdint>

#include <stlmesh/Float3.h>

namespace stlmesh {

class StlModel;
struct MeshEdgeMap;
struct PositionMesh;

// What stands between a triangle mesh and a sound solid, as someone preparing
// a 3D print needs to know it.
//
// Edges join corners by welded position, exactly as the read welds: equal
// floats (-0 equals +0), and a position with a NaN coordinate equals nothing.
// The mesh's own vertices are split where facet normals differ, so they are
// not what an edge is keyed by.
//
// A triangle with two corners at one position has collapsed to a line: it is
// degenerate and takes no part in the edges, since its edges join nothing.
// Every other triangle, also one of zero area whose corners lie on a line,
// counts each of its three edges once.
struct MeshHealth {
    uint32_t triangleCount = 0;
    uint32_t edgeCount = 0;            // distinct edges
    uint32_t boundaryEdges = 0;        // edges of one triangle only: the surface is open there
    uint32_t nonManifoldEdges = 0;     // edges of more than two triangles
    uint32_t inconsistentEdges = 0;    // edges whose two triangles run along them the same way
    uint32_t degenerateTriangles = 0;  // zero area, as the surface area measures it
    uint32_t duplicateTriangles = 0;   // the corner positions of an earlier triangle, in any order
    uint32_t disagreeingNormals = 0;   // facet normal not on the side its winding gives
                                       // (triangles of zero or non-finite area have none)

    // Every edge shared; a mesh without edges encloses nothing, so it is not
    // closed.
    bool isClosed() const { return edgeCount > 0 && boundaryEdges == 0; }
    bool isManifold() const { return nonManifoldEdges == 0; }
    bool isConsistentlyWound() const { return inconsistentEdges == 0; }
    // Closed, manifold and consistently wound: a solid that a slicer can
    // fill. Degenerate and duplicate triangles and disagreeing normals are
    // reported but do not decide it (a duplicate makes its edges non-manifold
    // anyway; slicers take the side from the winding, not the normals).
    bool isSound() const { return isClosed() && isManifold() && isConsistentlyWound(); }
};

// Checks the whole triangles of a mesh: vertex v is vertices[3v .. 3v+2],
// triangle t is indices[3t .. 3t+2], and facetNormals[t], when t is below
// facetNormalCount, the normal its file gave (a zero normal says nothing and
// agrees with any winding; one with a NaN agrees with none). Precondition:
// every index is below vertexCount. Time linear in the index count, on a few
// threads. Returns false, with health untouched, only when the memory for the
// check cannot be had.
bool checkMeshHealth(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                     uint32_t indexCount, const Float3* facetNormals, uint32_t facetNormalCount,
                     MeshHealth& health);

// Whether a facet normal points to the side the winding of (p, q, r) gives,
// by the right-hand rule in double precision (where a sliver's side still
// comes out right). A zero normal says nothing and agrees; one with a NaN
// agrees with nothing.
bool facetNormalAgreesWithWinding(const Float3& normal, const Float3& p, const Float3& q,
                                  const Float3& r);

// The model's mesh with the facet normals its file gave.
bool checkMeshHealth(const StlModel& model, MeshHealth& health);

// The same check of a mesh read by position (readPositionMesh), with the
// same counts as the check of the model read from that file. The mesh is
// used up: its indices, already position ids, become the edge map's rather
// than being copied, which saves a weld and their memory.
bool checkMeshHealth(PositionMesh&& mesh, MeshHealth& health);

// The same check with the edge map already built: buildMeshEdgeMap of these
// triangles, or of triangles that differ from them only in how positions are
// numbered and in the winding of whole parts joined through edges of two
// triangles; neither changes a count. Saves the welds of a second map.
bool checkMeshHealth(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                     uint32_t indexCount, const Float3* facetNormals, uint32_t facetNormalCount,
                     const MeshEdgeMap& map, MeshHealth& health);

}  // namespace stlmesh
