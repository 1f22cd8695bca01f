#pragma once

#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "CubeFixture.h"
#include "OffscreenRenderer.h"
#include "RgbaImage.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

namespace renderFixtures {

// A box of 2 x 1 x 0.5 (half extents 1, 0.5, 0.25) centred at (3, -2, 1),
// so every view of it differs and framing must follow the box, not the
// origin.
inline std::vector<Facet> boxFacets() {
    std::vector<Facet> facets = fixtures::cubeFacets(1.0f);
    for (Facet& facet : facets) {
        for (stlmesh::Float3& corner : facet.corners) {
            corner = {corner.x * 1.0f + 3.0f, corner.y * 0.5f - 2.0f, corner.z * 0.25f + 1.0f};
        }
    }
    return facets;
}

inline stlmesh::StlModel readModel(const std::string& path) {
    stlmesh::StlModel model;
    EXPECT_TRUE(model.read(path.c_str())) << model.getErrorMessage();
    return model;
}

inline bool isBackground(const uint8_t* p, const Rgba& background) {
    return p[0] == background.r && p[1] == background.g && p[2] == background.b &&
           p[3] == background.a;
}

// Pure axis colours: the axes are drawn unlit in full red, green or blue.
inline bool isAxisColor(const uint8_t* p) {
    const int full = (p[0] == 255) + (p[1] == 255) + (p[2] == 255);
    const int none = (p[0] == 0) + (p[1] == 0) + (p[2] == 0);
    return full == 1 && none == 2;
}

}  // namespace renderFixtures
