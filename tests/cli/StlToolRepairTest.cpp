/*
 * Runs the repair command of stltool on small cubes and judges it by exit status, by its report
 * and by the mesh found on disk afterwards. Each test writes its input into a directory of its
 * own, runs the tool as a process, then reads files back. Where soundness matters, healthOf()
 * measures the written file through the library instead of relying on the report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include <stlmesh/MeshHealth.h>
#include <stlmesh/StlModel.h>

#include "StlEncoder.h"
#include "ToolFixtures.h"
#include "ToolProcess.h"

using stlmesh::checkMeshHealth;
using stlmesh::Float3;
using stlmesh::MeshHealth;
using stlmesh::StlModel;

namespace {

using namespace toolfixtures;

// EXPECT is used because ASSERT does not work in a function that returns a value, so a file that
// fails to read marks the test failed and the call still returns.
MeshHealth healthOf(const std::string& path) {
    StlModel model;
    EXPECT_TRUE(model.read(path.c_str()));
    MeshHealth health;
    EXPECT_TRUE(checkMeshHealth(model, health));
    return health;
}

// The file as given is left alone; OUT gets the repaired mesh in the
// encoding of IN, and the report says what was done.
TEST(StlToolRepair, WritesTheRepairedMeshInTheInputsEncodingAndReportsEachStep) {
    const std::string directory = makeTestDirectory();
    std::vector<Facet> broken = openCube();
    // Swapping two corners reverses the winding of this one facet, which accounts for the single
    // flip expected below.
    std::swap(broken[0].corners[1], broken[0].corners[2]);
    for (const bool ascii : {false, true}) {
        SCOPED_TRACE(ascii ? "ascii" : "binary");
        const std::string bytes = ascii ? StlEncoder::ascii(broken) : binaryOf(broken);
        const std::string in = writeIn(directory, "in.stl", bytes), out = directory + "out.stl";
        const ToolRun run = runTool({"repair", in, "-o", out, "--json"});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        const nlohmann::json report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report["file"], in);
        EXPECT_EQ(report["facets_flipped"], 1);
        EXPECT_EQ(report["holes_filled"], 1);
        EXPECT_EQ(report["facets_added"], 2);
        EXPECT_EQ(report["sound"], true);
        EXPECT_EQ(report["written_to"], out);
        EXPECT_EQ(readAll(in), bytes);
        // A search with rfind from position 0 can match only at the start, so this asks whether
        // the file begins with "solid".
        EXPECT_EQ(readAll(out).rfind("solid", 0) == 0, ascii);
        EXPECT_TRUE(healthOf(out).isSound());
    }
}

// Nothing to do: the same bytes, header and normals included.
TEST(StlToolRepair, SoundBinaryMeshIsWrittenByteForByte) {
    const std::string directory = makeTestDirectory();
    const std::string bytes = binaryOf(oddCube());
    const std::string in = writeIn(directory, "sound.stl", bytes), out = directory + "out.stl";
    const ToolRun run = runTool({"repair", in, "-o", out, "--json"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(nlohmann::json::parse(run.out)["sound"], true);
    EXPECT_EQ(readAll(out), bytes);
}

// A mesh that stays unsound is still written, with what remains, and exit
// status 3; a dry run writes nothing.
TEST(StlToolRepair, WhatCannotBeRepairedIsWrittenAndReported) {
    const std::string directory = makeTestDirectory();
    std::vector<Facet> finned = fixtures::cubeFacets(1.0f);
    const Float3 a = finned[0].corners[0], b = finned[0].corners[1];
    // The fin stands on edge a-b, which two cube facets already share, so three facets meet there:
    // the one non-manifold edge.
    finned.push_back({{0, 0, 0}, {a, b, {3, 3, 3}}});
    const std::string in = writeIn(directory, "finned.stl", binaryOf(finned));
    const ToolRun dry = runTool({"repair", "--dry-run", in, "--json"});
    EXPECT_EQ(dry.exitStatus, 3);
    EXPECT_EQ(nlohmann::json::parse(dry.out)["non_manifold_edges"], 1);
    EXPECT_EQ(nlohmann::json::parse(dry.out)["written_to"], "");
    // The input must be the only entry, which counts on makeTestDirectory() returning an empty
    // directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              1);
    // Input and output are the same path, so the health check below reads what replaced the input.
    const ToolRun run = runTool({"repair", in, "-o", in});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.out.find("non-manifold edges:          1"), std::string::npos) << run.out;
    EXPECT_EQ(healthOf(in).nonManifoldEdges, 1u);
}

}  // namespace
