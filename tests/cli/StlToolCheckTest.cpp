/*
 * Runs stltool's check on small meshes with known flaws and holds its JSON lines against two
 * sources: counts written out by hand and the library's own verdict on the same file. The cases of
 * a table are written as STL files into a test directory, one run takes them all, and output line
 * i is matched to case i. A second test does the like with OBJ text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stlmesh/MeshHealth.h>
#include <stlmesh/StlModel.h>

#include "ToolFixtures.h"
#include "ToolProcess.h"

using stlmesh::checkMeshHealth;
using stlmesh::Float3;
using stlmesh::MeshHealth;
using stlmesh::StlModel;

namespace {

using namespace toolfixtures;
using nlohmann::json;

// The first two facets make up one face. Both are turned, so the diagonal between them still runs
// once each way and only the face's 4 outer edges clash with their neighbours. The stored normals
// stay as they were.
std::vector<Facet> flippedFace() {
    std::vector<Facet> facets = fixtures::cubeFacets(1.0f);
    for (int i = 0; i < 2; ++i) std::swap(facets[i].corners[1], facets[i].corners[2]);
    return facets;
}

// All three triangles use the edge from (0,0,0) to (1,0,0), the one non-manifold edge. The other
// two edges of each are used once, which gives 3 x 2 = 6 boundary edges.
std::vector<Facet> threeOnOneEdge() {
    const Float3 up{0, 0, 1};
    return {{up, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
            {up, {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}}},
            {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}};
}

// The name also names the file, and a case without problems must be reported as sound.
struct CheckCase {
    const char* name;
    std::vector<Facet> facets;
    std::vector<std::pair<std::string, uint32_t>> problems;  // the counts that are not zero
};

// The sliver's corners lie on one line, so it has no area, yet its three edges still count as
// boundary edges.
const CheckCase checkCases[] = {
    {"cube", fixtures::cubeFacets(1.0f), {}},
    {"open", openCube(), {{"boundary_edges", 4}}},
    {"flipped", flippedFace(), {{"inconsistent_edges", 4}}},
    {"fan", threeOnOneEdge(), {{"boundary_edges", 6}, {"non_manifold_edges", 1}}},
    {"sliver",
     {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
     {{"boundary_edges", 3}, {"degenerate_triangles", 1}}},
};

// Each key is looked up for each case, and one the case does not list must be 0, so a flaw
// reported by mistake fails too.
const char* const kEdgeAndTriangleCounts[] = {
    "boundary_edges",       "non_manifold_edges",  "inconsistent_edges",
    "degenerate_triangles", "duplicate_triangles",
};

// Each file's line holds what the library finds, and the exit status says
// whether any file had a problem.
TEST(StlToolCheck, JsonLinesHoldTheLibrarysHealthAndTheStatusItsVerdict) {
    const std::string directory = makeTestDirectory();
    std::vector<std::string> args = {"check", "--json"};
    for (const CheckCase& checkCase : checkCases) {
        args.push_back(
            writeIn(directory, std::string(checkCase.name) + ".stl", binaryOf(checkCase.facets)));
    }
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> jsonLines = lines(run.out);
    ASSERT_EQ(jsonLines.size(), std::size(checkCases));
    for (size_t i = 0; i < std::size(checkCases); ++i) {
        const CheckCase& checkCase = checkCases[i];
        SCOPED_TRACE(checkCase.name);
        const json health = json::parse(jsonLines[i]);
        // The command and the flag come first in args, so the path of case i is args[2 + i].
        EXPECT_EQ(health["file"], args[2 + i]);
        for (const char* key : kEdgeAndTriangleCounts) {
            uint32_t expected = 0;
            for (const auto& [problem, count] : checkCase.problems) {
                if (problem == key) expected = count;
            }
            EXPECT_EQ(health[key].get<uint32_t>(), expected) << key;
        }
        StlModel model;
        ASSERT_TRUE(model.read(args[2 + i].c_str()));
        MeshHealth library;
        ASSERT_TRUE(checkMeshHealth(model, library));
        EXPECT_EQ(health["triangles"].get<uint32_t>(), library.triangleCount);
        EXPECT_EQ(health["edges"].get<uint32_t>(), library.edgeCount);
        EXPECT_EQ(health["disagreeing_normals"].get<uint32_t>(), library.disagreeingNormals);
        EXPECT_EQ(health["closed"].get<bool>(), library.isClosed());
        EXPECT_EQ(health["manifold"].get<bool>(), library.isManifold());
        EXPECT_EQ(health["consistently_wound"].get<bool>(), library.isConsistentlyWound());
        EXPECT_EQ(health["sound"].get<bool>(), checkCase.problems.empty());
    }
}

// Other formats are checked by position too: a tetrahedron's corners are
// split by their faces' normals in the read and must join again.
TEST(StlToolCheck, AnObjFileIsCheckedByPosition) {
    const std::string directory = makeTestDirectory();
    const std::string vertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n";
    // Four corners have 6 pairs, each an edge of two faces. Were the split corners not joined, the
    // four triangles would give 12 edges.
    const std::string closed = vertices + "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 3 1 4\n";
    // With the first face as 1 2 3, its edges 1-2, 2-3 and 3-1 each run the same way as in the
    // neighbouring face: 3 inconsistent edges.
    const std::string flipped = vertices + "f 1 2 3\nf 1 2 4\nf 2 3 4\nf 3 1 4\n";
    const ToolRun run = runTool({"check", "--json", writeIn(directory, "closed.obj", closed),
                                 writeIn(directory, "flipped.obj", flipped)});
    EXPECT_EQ(run.exitStatus, 3) << run.err;
    const std::vector<std::string> jsonLines = lines(run.out);
    ASSERT_EQ(jsonLines.size(), 2u);
    const json sound = json::parse(jsonLines[0]), unsound = json::parse(jsonLines[1]);
    EXPECT_EQ(sound["edges"], 6);
    EXPECT_EQ(sound["sound"], true);
    EXPECT_EQ(unsound["edges"], 6);
    EXPECT_EQ(unsound["inconsistent_edges"], 3);
}

}  // namespace
