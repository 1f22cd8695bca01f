// Writes the fuzzers' seed corpus into the directory given: small ASCII and
// binary files, well-formed and broken, from the test generators.
//
//   stl_fuzz_seeds DIRECTORY

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "MeshGenerator.h"
#include "StlEncoder.h"

using stlmesh::Float3;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stl_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    // The bytes travel as a std::string with its own length, so zero bytes inside binary files
    // survive.
    auto write = [&](const std::string& name, const std::string& bytes) {
        StlEncoder::writeFile(directory + "/" + name, bytes);
    };
    const std::vector<Facet> torus = MeshGenerator::torus(4, 3);
    const std::vector<Facet> odd = MeshGenerator::randomSoup(7, 12);
    write("torus.stl", StlEncoder::binary(torus));
    write("torus_ascii.stl", StlEncoder::ascii(torus));
    write("torus_crlf.stl", StlEncoder::ascii(torus, "%e", "\r\n"));
    write("special_values.stl", StlEncoder::binary(odd));
    write("special_values_ascii.stl", StlEncoder::ascii(odd, "%a"));
    for (int seed = 1; seed <= 4; ++seed) {
        write("odd_ascii_" + std::to_string(seed) + ".stl",
              StlEncoder::oddAscii(MeshGenerator::randomSoup(seed, 6), uint64_t(seed)));
    }
    std::string truncated = StlEncoder::binary(torus);
    // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per facet. 84 + 150 + 17 =
    // 251 bytes keep three whole records and part of a fourth, while the count still states the
    // full number. The torus must have more than three facets, or resize would pad with zeros.
    truncated.resize(84 + 50 * 3 + 17);
    write("truncated.stl", truncated);
    std::string solidHeader = StlEncoder::binary(odd);
    // Five bytes replace five, so the count and the records keep their offsets.
    solidHeader.replace(0, 5, "solid");
    write("binary_solid_header.stl", solidHeader);
    // The detection rules: a BOM, leading blanks, SOLID in capitals with
    // uppercase keywords, tabs, lone carriage returns, zero facet normals.
    std::string upper = StlEncoder::ascii(torus);
    // The cast is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    write("uppercase_ascii.stl", upper);
    // The space after \xBF also ends the hex escape.
    write("bom_ascii.stl", "\xEF\xBB\xBF \r\n" + StlEncoder::ascii(torus, "%e", "\r"));
    std::string tabs = StlEncoder::ascii(torus);
    for (char& c : tabs) c = c == ' ' ? '\t' : c;
    write("tabs_ascii.stl", tabs);
    write("cr_ascii.stl", StlEncoder::ascii(torus, "%.9g", "\r"));
    std::vector<Facet> unnormalled = torus;
    for (Facet& triangle : unnormalled) triangle.normal = Float3{0, 0, 0};
    write("zero_normals.stl", StlEncoder::binary(unnormalled));
    write("zero_normals_ascii.stl", StlEncoder::ascii(unnormalled));
    std::string hugeCount = StlEncoder::binary(odd);
    // The count at offset 80 is little-endian, so these bytes claim 2147483647 facets over the few
    // records present.
    hugeCount.replace(80, 4, "\xff\xff\xff\x7f");
    write("huge_count.stl", hugeCount);
    return 0;
}
