// Writes the benchmark's generated torus of about TRIANGLES triangles as a
// binary STL file, for timing whole programs on it (first-frame-bench.sh),
// or with --ascii as the ASCII file the benchmark reads (numbers as %e).
//
//   write_torus [--ascii] TRIANGLES PATH

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "MeshGenerator.h"
#include "StlEncoder.h"

int main(int argc, char** argv) {
    const bool ascii = argc == 4 && std::strcmp(argv[1], "--ascii") == 0;
    const int first = ascii ? 2 : 1;
    const long triangles = argc == first + 2 ? std::atol(argv[first]) : 0;
    if (triangles <= 0 || triangles > 100000000) {
        std::fprintf(stderr, "usage: write_torus [--ascii] TRIANGLES PATH\n");
        return 2;
    }
    const std::vector<Facet> soup = MeshGenerator::torusOfAbout(uint32_t(triangles));
    StlEncoder::writeFile(argv[first + 1],
                          ascii ? StlEncoder::ascii(soup, "%e") : StlEncoder::binary(soup));
    return 0;
}
