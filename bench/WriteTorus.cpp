// Writes the benchmark's generated torus of about TRIANGLES triangles as a
// binary STL file, for timing whole programs on it (first-frame-bench.sh).
//
//   write_torus TRIANGLES PATH

#include <cstdio>
#include <cstdlib>

#include "MeshGenerator.h"
#include "StlEncoder.h"

int main(int argc, char** argv) {
    const long triangles = argc == 3 ? std::atol(argv[1]) : 0;
    if (triangles <= 0 || triangles > 100000000) {
        std::fprintf(stderr, "usage: write_torus TRIANGLES PATH\n");
        return 2;
    }
    StlEncoder::writeFile(argv[2],
                          StlEncoder::binary(MeshGenerator::torusOfAbout(uint32_t(triangles))));
    return 0;
}
