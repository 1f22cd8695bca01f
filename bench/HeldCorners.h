#pragma once

#include <cstdint>
#include <vector>

#include "BenchFile.h"
#include "FacetCorners.h"
#include "FileBytes.h"
#include "RecordCorners.h"
#include "SoupArray.h"

// The corners of a bench file as the reader holds them just before the weld:
// the records of a binary file, the compact soup of an ASCII one.
class HeldCorners {
public:
    explicit HeldCorners(const BenchFile& file);

    uint32_t cornerCount() const { return corners; }

    // Six floats per corner: position, then its facet's normal.
    std::vector<float> positionsAndNormals() const;

    // Calls visit with the reader's view of the corners (RecordCorners or
    // FacetCorners).
    template <class Visit>
    void visit(Visit&& visitView) const {
        if (binary) {
            visitView(stlmesh::RecordCorners(records.data()));
        } else {
            visitView(
                stlmesh::FacetCorners(positions.data(), cornerFacets.data(), faceNormals.data()));
        }
    }

private:
    bool binary;
    uint32_t corners = 0;
    FileBytes records;
    stlmesh::SoupArray<float> positions;
    stlmesh::SoupArray<uint32_t> cornerFacets;
    std::vector<stlmesh::Float3> faceNormals;
};
