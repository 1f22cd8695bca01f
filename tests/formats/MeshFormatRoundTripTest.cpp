#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshFileWriter.h>
#include <stlmesh/StlModel.h>

#include "CubeFixture.h"
#include "MeshGenerator.h"
#include "ModelArrays.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::Float3;
using stlmesh::MeshFormat;
using stlmesh::MeshWriteOptions;
using stlmesh::readMeshFile;
using stlmesh::StlModel;
using stlmesh::writeMeshFile;

namespace {

using inspection::indexList;
using inspection::normalList;
using inspection::sameFloat3s;
using inspection::vertexList;

// A cube whose numbers use every bit of a float, and a torus whose corners
// weld across facets that share normals.
std::vector<std::vector<Facet>> fixtureMeshes() {
    std::vector<Facet> oddCube = fixtures::cubeFacets(0.7f);
    for (Facet& facet : oddCube) {
        for (Float3& c : facet.corners) c = Float3{c.x + 0.1f, c.y * 1.3f - 2.2f, c.z + 10.01f};
    }
    return {oddCube, MeshGenerator::torus(12, 9)};
}

std::vector<Facet> withoutNormals(std::vector<Facet> facets) {
    for (Facet& facet : facets) facet.normal = Float3{0, 0, 0};
    return facets;
}

StlModel readStl(const std::string& name, const std::vector<Facet>& facets) {
    StlModel model;
    EXPECT_TRUE(model.read(fixtures::writeFile(name, StlEncoder::binary(facets)).c_str()));
    return model;
}

void expectSameMesh(const StlModel& actual, const StlModel& expected) {
    EXPECT_TRUE(sameFloat3s(vertexList(actual), vertexList(expected)));
    EXPECT_TRUE(sameFloat3s(normalList(actual), normalList(expected)));
    EXPECT_EQ(indexList(actual), indexList(expected));
    // A facet's normal is its first corner's, which the weld may have merged
    // with one that differs only in the sign of a zero.
    const std::vector<Float3>& facets = actual.getFaceNormals();
    ASSERT_EQ(facets.size(), expected.getFaceNormals().size());
    for (size_t t = 0; t < facets.size(); ++t) {
        const Float3 e = expected.getFaceNormals()[t];
        EXPECT_TRUE(facets[t].x == e.x && facets[t].y == e.y && facets[t].z == e.z) << t;
    }
    EXPECT_TRUE(inspection::meshInvariantsHold(actual));
}

// STL -> format -> read back: the same welded arrays bit for bit. OBJ and
// PLY keep the normals; OFF has none, so it is compared with the STL read
// whose facets gave no normal either (both then take the winding's).
TEST(MeshFormatRoundTrip, EveryFormatGivesBackTheWeldedArrays) {
    struct Case {
        const char* name;
        MeshWriteOptions options;
        bool keepsNormals;
    };
    const Case cases[] = {
        {"mesh.obj", {MeshFormat::obj, false, nullptr}, true},
        {"mesh.ply", {MeshFormat::ply, false, nullptr}, true},
        {"ascii.ply", {MeshFormat::ply, true, nullptr}, true},
        {"mesh.off", {MeshFormat::off, false, nullptr}, false},
    };
    int meshNumber = 0;
    for (const std::vector<Facet>& facets : fixtureMeshes()) {
        const std::string stem = "mesh" + std::to_string(meshNumber++);
        StlModel source = readStl(stem + ".stl", facets);
        const StlModel unnormalled = readStl(stem + "-bare.stl", withoutNormals(facets));
        for (const Case& c : cases) {
            SCOPED_TRACE(stem + " " + c.name);
            const std::string path = fixtures::writeFile(stem + c.name, "");
            std::string message;
            ASSERT_TRUE(writeMeshFile(source, path, c.options, message)) << message;
            StlModel back;
            ASSERT_TRUE(readMeshFile(back, path.c_str())) << back.getErrorMessage();
            expectSameMesh(back, c.keepsNormals ? source : unnormalled);
            EXPECT_EQ(back.fileFacts().ascii,
                      c.options.format != MeshFormat::ply || c.options.ascii);
        }
    }
}

// A path whose extension names no other format is an STL file, read as
// before, whatever its name.
TEST(MeshFormatRoundTrip, OtherPathsAreReadAsStl) {
    const std::vector<Facet> cube = fixtures::cubeFacets(1.0f);
    const StlModel expected = readStl("cube.stl", cube);
    for (const char* name : {"cube.STL", "cube", "cube.mesh"}) {
        SCOPED_TRACE(name);
        StlModel model;
        ASSERT_TRUE(
            readMeshFile(model, fixtures::writeFile(name, StlEncoder::binary(cube)).c_str()));
        expectSameMesh(model, expected);
    }
}

}  // namespace
