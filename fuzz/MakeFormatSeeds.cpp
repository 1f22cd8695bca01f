// Writes the format fuzzers' seed corpora: DIRECTORY/obj, DIRECTORY/ply and
// DIRECTORY/off and DIRECTORY/3mf, each with small files written by the library's writers
// from the test generators and hand-written ones with the formats' quirks.
//
//   mesh_format_seeds DIRECTORY

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stlmesh/MeshFileWriter.h>
#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "StlEncoder.h"

using stlmesh::MeshFormat;
using stlmesh::MeshWriteOptions;
using stlmesh::StlModel;
using stlmesh::writeMeshFile;

namespace {

// The format doubles as the name of the subdirectory the file goes into: "obj" and "u_ngon.obj"
// end up as DIRECTORY/obj/u_ngon.obj. The text carries no length, so it ends at its first zero
// byte and only text files can be listed here.
struct Seed {
    const char* format;
    const char* name;
    const char* text;
};

// Negative OBJ indices count back from the latest vertex, so with four vertices -4 is the first
// and -1 the last. The eight-corner OBJ face is concave. In the PLY face row "4 0 1 2 3 5" the 4
// is the list's length, 0 to 3 are its corners and 5 is the extra flags property.
const Seed kHandWritten[] = {
    {"obj", "quad_negative_crlf.obj",
     "# quad\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\nvt 0 0\r\nvn 0 0 1\r\n"
     "f -4/1/1 -3/1/1 -2/1/1 -1/1/1\r\n"},
    {"obj", "u_ngon.obj",
     "v 2 1 0\nv 1 1 0\nv 1 3 0\nv 0 3 0\nv 0 0 0\nv 3 0 0\nv 3 3 0\nv 2 3 0\n"
     "o u\ng u\nusemtl m\ns 1\nf 1 2 3 4 5 6 7 8\n"},
    {"ply", "extras.ply",
     "ply\nformat ascii 1.0\ncomment c\nelement vertex 4\nproperty float x\n"
     "property float y\nproperty float z\nproperty uchar red\nelement face 1\n"
     "property list uchar int vertex_indices\nproperty int flags\nelement edge 1\n"
     "property int vertex1\nproperty int vertex2\nend_header\n0 0 0 1\n1 0 0 2\n1 1 0 3\n"
     "0 1 0 4\n4 0 1 2 3 5\n0 1\n"},
    {"off", "comments.off", "OFF\n# c\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3 255 0 0\n"},
    {"off", "normals.off", "NOFF 3 1 0\n0 0 0 0 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n3 0 1 2\n"},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mesh_format_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    // The folders have to exist before any seed is written; those already present are accepted, so
    // a second run into the same directory works.
    for (const char* format : {"obj", "ply", "off", "3mf"}) {
        std::filesystem::create_directories(directory + "/" + format);
    }
    for (const Seed& seed : kHandWritten) {
        StlEncoder::writeFile(directory + "/" + seed.format + "/" + seed.name, seed.text);
    }
    // The mesh writers take a StlModel, which is filled here by reading a file, so the generated
    // torus goes through a temporary STL file.
    const std::string stl = directory + "/torus.stl";
    StlEncoder::writeFile(stl, StlEncoder::binary(MeshGenerator::torus(4, 3)));
    StlModel torus;
    if (!torus.read(stl.c_str())) return 1;
    // The path starts with a slash because it is appended directly to the directory.
    struct Written {
        const char* path;
        MeshWriteOptions options;
    };
    const Written seeds[] = {
        {"/obj/torus.obj", {MeshFormat::obj, false, nullptr}},
        {"/ply/torus.ply", {MeshFormat::ply, false, nullptr}},
        {"/ply/torus_ascii.ply", {MeshFormat::ply, true, nullptr}},
        {"/off/torus.off", {MeshFormat::off, false, nullptr}},
        {"/3mf/torus.3mf", {MeshFormat::threeMf, false, nullptr}},
    };
    std::string message;
    for (const Written& w : seeds) {
        // A build without lib3mf writes no 3MF seed (and has no 3MF target).
        const bool written = writeMeshFile(torus, directory + w.path, w.options, message);
        if (!written && w.options.format != MeshFormat::threeMf) return 1;
    }
    // The temporary file lies beside the format folders, not in one, and is no seed.
    std::remove(stl.c_str());
    return 0;
}
