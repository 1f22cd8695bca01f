/*
 * Runs stltool's info, and check where both must agree, on generated files and compares the output
 * with the library's numbers for the same file. The JSON tests parse one line per file, in
 * argument order, and pass it to a shared helper that reads the file again through the library and
 * compares field by field. The others fix the text layout, the facts left out for formats other
 * than STL, and the messages and exit statuses for empty, damaged or absent files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include <stlmesh/ModelMeasures.h>
#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "StlEncoder.h"
#include "ToolFixtures.h"
#include "ToolProcess.h"

using stlmesh::BoundingBox;
using stlmesh::Double3;
using stlmesh::Float3;
using stlmesh::measureModel;
using stlmesh::ModelMeasures;
using stlmesh::StlFileFacts;
using stlmesh::StlModel;

namespace {

using namespace toolfixtures;
using nlohmann::json;

// Stricter than ==, which takes 0.0 and -0.0 as equal; a NaN, which == never matches, equals
// itself here if the bits agree.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// JSON has no infinity: the tool writes null.
void expectFloat(const json& value, float expected) {
    // Covers NaN as well as both infinities, so any of them must appear as null.
    if (!std::isfinite(expected)) {
        EXPECT_TRUE(value.is_null()) << value;
        return;
    }
    // The parsed number is narrowed to a float first, so the tool must print enough digits to lead
    // back to the very same one.
    EXPECT_TRUE(sameBits(value.get<float>(), expected)) << value << " vs " << expected;
}

// The ASSERT leaves this helper only, before the missing elements would be read; the calling test
// goes on.
void expectPoint(const json& value, const Float3& expected) {
    ASSERT_EQ(value.size(), 3u);
    expectFloat(value[0], expected.x);
    expectFloat(value[1], expected.y);
    expectFloat(value[2], expected.z);
}

// The unit cube centred on (offset, -offset, offset).
std::vector<Facet> cubeAt(float offset) {
    // Half the side is 0.5. With an offset of 1000000.5 the corners lie at 1000000 and 1000001
    // from the origin on each axis, whole numbers that a float holds exactly, so the move costs no
    // precision.
    std::vector<Facet> facets = fixtures::cubeFacets(0.5f);
    for (Facet& facet : facets) {
        for (Float3& c : facet.corners) c = Float3{c.x + offset, c.y - offset, c.z + offset};
    }
    return facets;
}

// Every number the tool prints is the library's, bit for bit.
void expectInfoOfFile(const json& info, const std::string& path, const char* encoding) {
    // The library reads the file afresh, so the expected values come from the same bytes the tool
    // was given and not from the facets the test began with.
    StlModel model;
    ASSERT_TRUE(model.read(path.c_str()));
    const ModelMeasures measures = measureModel(model);
    const BoundingBox& box = model.bounds();
    EXPECT_EQ(info["file"], path);
    EXPECT_EQ(info["format"], "stl");
    EXPECT_EQ(info["encoding"], encoding);
    EXPECT_EQ(info["file_size"].get<uint64_t>(), readAll(path).size());
    // The time differs from run to run, so only its sign can be checked.
    EXPECT_GE(info["read_seconds"].get<double>(), 0.0);
    EXPECT_EQ(info["triangles"].get<uint32_t>(), model.triangleCount());
    EXPECT_EQ(info["indices"].get<uint32_t>(), model.indexCount());
    EXPECT_EQ(info["vertices"].get<uint32_t>(), model.vertexCount());
    EXPECT_EQ(info["normals"].get<uint32_t>(), model.normalCount());
    const StlFileFacts& facts = model.fileFacts();
    // The two encodings have different facts: a name and malformed facets for ASCII, a header, the
    // claimed count and trailing bytes for binary. Keys of the other kind must be absent, not zero
    // or empty.
    if (facts.ascii) {
        EXPECT_EQ(info["solid_name"], facts.headerText);
        EXPECT_EQ(info["malformed_facets"].get<uint64_t>(), facts.malformedFacets);
        EXPECT_FALSE(info.contains("header"));
    } else {
        EXPECT_EQ(info["header"], facts.headerText);
        EXPECT_EQ(info["claimed_triangles"].get<uint64_t>(), facts.claimedTriangles);
        EXPECT_EQ(info["trailing_bytes"].get<uint64_t>(), facts.trailingBytes);
        EXPECT_FALSE(info.contains("malformed_facets"));
    }
    expectPoint(info["bounding_box"]["min"], {box.minX, box.minY, box.minZ});
    expectPoint(info["bounding_box"]["max"], {box.maxX, box.maxY, box.maxZ});
    // Compared as doubles without a tolerance, so the tool may neither round the printed number
    // nor work it out in another way than the library.
    EXPECT_EQ(info["surface_area"].get<double>(), measures.surfaceArea);
    EXPECT_EQ(info["volume"].get<double>(), measures.volume);
    const Double3 center = box.center();
    EXPECT_EQ(info["center"], json::array({center.x, center.y, center.z}));
    EXPECT_EQ(info["bounding_radius"].get<double>(), box.halfDiagonal());
}

TEST(StlToolInfo, JsonLinesHoldTheLibrarysNumbersBitForBit) {
    const std::string directory = makeTestDirectory();
    const std::vector<Facet> torus = MeshGenerator::torus(30, 40);
    struct File {
        std::string path;
        const char* encoding;
    };
    // The quad must stay second to last and the far cube last, because the checks below find both
    // by counting from the end. New files go before them.
    const File files[] = {
        {writeIn(directory, "odd.stl", binaryOf(oddCube())), "binary"},
        {writeIn(directory, "odd_ascii.stl", StlEncoder::ascii(oddCube())), "ascii"},
        // CAD exporters put the part's name, "solid ...", in a binary header.
        {writeIn(directory, "solid_header.stl",
                 StlEncoder::binary(oddCube(), uint32_t(oddCube().size()), 0, "solid part")),
         "binary"},
        {writeIn(directory, "torus.stl", StlEncoder::ascii(torus, "%.9g")), "ascii"},
        {writeIn(directory, "quad.stl",
                 "solid q\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
                 "vertex 0 1 0\nendfacet\n"),
         "ascii"},
        {writeIn(directory, "far.stl", binaryOf(cubeAt(1e6f + 0.5f))), "binary"},
    };
    std::vector<std::string> args = {"info", "--json"};
    for (const File& file : files) args.push_back(file.path);
    const ToolRun run = runTool(args);
    // A facet that is not a triangle brings a warning and no failure, so the status is still 0.
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "stltool: " + files[std::size(files) - 2].path +
                           ": warning: 1 facet without exactly three vertices, dropped or split\n");
    const std::vector<std::string> jsonLines = lines(run.out);
    // Asserted first, since the loop takes line i as the answer for file i.
    ASSERT_EQ(jsonLines.size(), std::size(files));
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].path);
        expectInfoOfFile(json::parse(jsonLines[i]), files[i].path, files[i].encoding);
    }
    const json quad = json::parse(jsonLines[jsonLines.size() - 2]);
    // The facet with four vertices counts once as malformed and is split into two triangles.
    EXPECT_EQ(quad["malformed_facets"], 1);
    EXPECT_EQ(quad["triangles"], 2);
    // Far from the origin the unit cube still measures exactly.
    EXPECT_EQ(json::parse(jsonLines.back())["volume"].get<double>(), 1.0);
    EXPECT_EQ(json::parse(jsonLines.back())["surface_area"].get<double>(), 6.0);
}

TEST(StlToolInfo, TextShowsTheViewersNumbers) {
    const std::string directory = makeTestDirectory();
    const std::string path = writeIn(directory, "cube.stl", binaryOf(fixtures::cubeFacets(1.0f)));
    const ToolRun run = runTool({"info", path});
    EXPECT_EQ(run.exitStatus, 0);
    // The cube runs from -1 to 1. Its file has 84 + 12 x 50 = 684 bytes; 12 triangles need 36
    // indices; 8 corners with 3 normals each make 24 vertices. The area is 6 x 4 = 24, the volume
    // 2 x 2 x 2 = 8, and the radius the square root of 3.
    const std::vector<std::string> expected = {
        path,
        "  format:            stl",
        "  encoding:          binary",
        "  file size (bytes): 684",
        "  header:            binary STL written by the test generator",
        "  claimed triangles: 12",
        "  trailing bytes:    0",
        "  colour:            none",
        "  triangles:         12",
        "  indices:           36",
        "  vertices:          24",
        "  normals:           24",
        "  bounding box:      (-1.000, -1.000, -1.000) - (1.000, 1.000, 1.000)",
        "  surface area:      24",
        "  volume:            8",
        "  centre:            (0, 0, 0)",
        "  bounding radius:   1.73205",
    };
    std::vector<std::string> actual = lines(run.out);
    // The read time differs from run to run.
    ASSERT_EQ(actual.size(), expected.size() + 1);
    // The line is checked by its label only and then taken out, so that the rest can be compared
    // as a whole. It must stay fifth, right after the file size.
    EXPECT_EQ(actual[4].rfind("  read time (s):     ", 0), 0u) << actual[4];
    actual.erase(actual.begin() + 4);
    EXPECT_EQ(actual, expected);
}

// Another format's file is reported by its format, without the STL header
// facts, and one without triangles is called no file of its own format.
TEST(StlToolInfo, OtherFormatsSayTheirFormat) {
    const std::string directory = makeTestDirectory();
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // Promises three vertices and one face, so it cannot serve as the empty file; that case has a
    // header of its own with both counts at 0.
    const std::string plyHeader =
        "ply\nformat ascii 1.0\nelement vertex 3\n"
        "property float x\nproperty float y\nproperty float z\n"
        "element face 1\nproperty list uchar int vertex_indices\n"
        "end_header\n";
    // Each case is written twice: bytes as a file with one triangle, and header as a file of the
    // same format without any, which must fail with emptyError.
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;
        const char* emptyError;  // for the file cut to its header
        std::string header;
    };
    const Case cases[] = {
        {"part.obj", triangle, "obj", "not an OBJ file: no triangles", "# nothing\n"},
        {"part.ply", plyHeader + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "ply",
         "not a PLY file: no triangles",
         "ply\nformat ascii 1.0\nelement vertex 0\nelement face 0\nend_header\n"},
        {"part.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "off",
         "not an OFF file: no triangles", "OFF\n0 0 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeIn(directory, c.name, c.bytes);
        const ToolRun run = runTool({"info", "--json", path});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const json info = json::parse(run.out);
        EXPECT_EQ(info["format"], c.format);
        EXPECT_EQ(info["triangles"], 1);
        // These keys must be absent, not null, for the other formats.
        for (const char* stlOnly : {"header", "claimed_triangles", "trailing_bytes", "color",
                                    "solid_name", "malformed_facets", "unit"}) {
            EXPECT_FALSE(info.contains(stlOnly)) << stlOnly;
        }
        const std::string text = runTool({"info", path}).out;
        EXPECT_NE(text.find("\n  format:            " + std::string(c.format) + "\n"),
                  std::string::npos)
            << text;
        // The search covers the whole text, which includes the path on its first line, so neither
        // the directory nor a case's name may contain the word "header".
        EXPECT_EQ(text.find("header"), std::string::npos) << text;
        const std::string empty = writeIn(directory, std::string("empty-") + c.name, c.header);
        const ToolRun emptyRun = runTool({"info", empty});
        EXPECT_EQ(emptyRun.exitStatus, 1);
        EXPECT_EQ(emptyRun.err, "stltool: " + empty + ": " + c.emptyError + "\n");
    }
}

// The triangle count of a binary STL file: four bytes from offset 80, lowest first. The loop
// starts at the highest, so bytes 66 0 0 0 give 66. The cast to uint8_t keeps a byte above 127
// from becoming negative. The string must have at least 84 bytes.
uint32_t countIn(const std::string& binary) {
    uint32_t count = 0;
    for (int i = 3; i >= 0; --i) count = count << 8 | uint8_t(binary[size_t(80 + i)]);
    return count;
}

// A file that is no model fails with exit 1 and says why, in info and in
// check alike; one the read mended is reported with a warning first. The
// header text and solid name are what the file says about itself.
TEST(StlToolInfo, OddFilesSayWhatTheyAre) {
    const std::string directory = makeTestDirectory();
    std::string garbage;
    uint32_t state = 12345;
    // Unsigned arithmetic wraps around, so the same 300 bytes come out on each platform. After the
    // 84 bytes of header and count, 216 are left, enough for 4 whole records of 50; hence the
    // "holds 4" expected below.
    for (int i = 0; i < 300; ++i) garbage += char((state = state * 1103515245u + 12345u) >> 24);
    std::string trailing = StlEncoder::binary(fixtures::cubeFacets(1), 12, 0, "part 7");
    trailing += "\n\n";
    const float nan = NAN;
    const float inf = INFINITY;
    // No coordinate here is finite, so the triangle can be read but gives the bounding box nothing
    // to enclose.
    const std::vector<Facet> unplaced = {
        {{0, 0, 1}, {{nan, nan, nan}, {inf, nan, -inf}, {nan, inf, nan}}}};
    struct Case {
        const char* name;
        std::string bytes;
        int exitStatus;
        std::string err;  // after "stltool: PATH: "
    };
    // A status of 1 means nothing usable was read, 0 that the file was read, perhaps with a
    // warning. The "count 0" file does hold 12 records, but the count decides and it has no
    // triangles. "cut short" claims 66 and has 4, which is an error and not a smaller model.
    const Case cases[] = {
        {"empty", "", 1, "not an STL file: no triangles"},
        {"garbage", garbage, 1,
         "the header claims " + std::to_string(countIn(garbage)) + " triangles, the file holds 4"},
        {"cut short", StlEncoder::binary(std::vector<Facet>(4, fixtures::cubeFacets(1)[0]), 66), 1,
         "the header claims 66 triangles, the file holds 4"},
        {"count 0", StlEncoder::binary(fixtures::cubeFacets(1), 0), 1,
         "not an STL file: no triangles"},
        {"text without facets", "solid nothing\nendsolid nothing\n", 1,
         "not an STL file: no triangles"},
        {"bytes after the records", trailing, 0,
         "warning: 2 bytes after the last triangle, ignored"},
        {"a quad facet",
         "solid q\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
         "endfacet\n",
         0, "warning: 1 facet without exactly three vertices, dropped or split"},
        {"no finite point", binaryOf(unplaced), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so the path in the messages stays the same.
        const std::string path = writeIn(directory, "odd.stl", c.bytes);
        // The whole error output is compared, so a case with an empty err must print nothing
        // there.
        const std::string err = c.err.empty() ? "" : "stltool: " + path + ": " + c.err + "\n";
        for (const char* command : {"info", "check"}) {
            const ToolRun run = runTool({command, "--json", path});
            // A file that reads is checked for soundness: 0 or 3.
            if (c.exitStatus == 0 && std::string(command) == "check") {
                EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 3) << run.exitStatus;
            } else {
                EXPECT_EQ(run.exitStatus, c.exitStatus) << command;
            }
            EXPECT_EQ(run.err, err) << command;
            // A file that fails has its record in JSON too.
            if (c.exitStatus != 0) {
                // The record holds the bare message, without the "stltool: PATH: " that the error
                // line puts before it.
                EXPECT_EQ(json::parse(run.out), json({{"file", path}, {"error", c.err}}))
                    << command;
            } else {
                EXPECT_FALSE(run.out.empty()) << command;
            }
        }
    }
    const json trailingInfo =
        json::parse(runTool({"info", "--json", writeIn(directory, "t.stl", trailing)}).out);
    EXPECT_EQ(trailingInfo["header"], "part 7");
    EXPECT_EQ(trailingInfo["claimed_triangles"], 12);
    // The two line feeds added after the last record.
    EXPECT_EQ(trailingInfo["trailing_bytes"], 2);
    const std::string unplacedPath = writeIn(directory, "u.stl", binaryOf(unplaced));
    const json unplacedInfo = json::parse(runTool({"info", "--json", unplacedPath}).out);
    // An empty box has no corners, centre or radius to give, so JSON gets null for each, and the
    // text says "empty" and "none" instead of printing numbers.
    EXPECT_TRUE(unplacedInfo["bounding_box"].is_null());
    EXPECT_TRUE(unplacedInfo["center"].is_null());
    EXPECT_TRUE(unplacedInfo["bounding_radius"].is_null());
    const std::string text = runTool({"info", unplacedPath}).out;
    EXPECT_NE(text.find("  bounding box:      empty\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  centre:            none\n"), std::string::npos) << text;
    // The name loses the spaces before it and the carriage return after it, and the control byte
    // \x01 becomes "?", so it cannot upset a terminal.
    const std::string named = writeIn(directory, "n.stl",
                                      "solid  Bracket \x01v2\r\nfacet normal 0 0 1\nvertex 0 0 0\n"
                                      "vertex 1 0 0\nvertex 1 1 0\nendfacet\n");
    EXPECT_EQ(json::parse(runTool({"info", "--json", named}).out)["solid_name"], "Bracket ?v2");
}

// Read on several threads, printed in argument order; a bad file in the
// middle gets its error line, and its record in its place, and the others
// their reports.
TEST(StlToolInfo, ManyFilesInArgumentOrderWithABadOneInTheMiddle) {
    const std::string directory = makeTestDirectory();
    std::vector<std::string> args = {"info", "--json"}, expectedFiles;
    // The first size shrinks from 40 to 40 - 3 x 11 = 7. More files would soon take it below zero,
    // where the unsigned sum wraps to a huge number.
    for (uint32_t i = 0; i < 12; ++i) {
        // Sizes that shrink along the list, so later reads finish first.
        const std::vector<Facet> soup = MeshGenerator::torus(40 - 3 * i, 30);
        const std::string path =
            writeIn(directory, "part" + std::to_string(i) + ".stl", StlEncoder::binary(soup));
        args.push_back(path);
        expectedFiles.push_back(path);
        // The absent file follows part 5 and so stands at index 6, the index the loop below treats
        // apart.
        if (i == 5) {
            args.push_back(directory + "missing.stl");
            expectedFiles.push_back(directory + "missing.stl");
        }
    }
    const ToolRun run = runTool(args);
    // One unreadable file makes the whole run fail, although the other 12 are still reported.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "stltool: " + directory +
                           "missing.stl: cannot open for reading: No such file or directory\n");
    const std::vector<std::string> jsonLines = lines(run.out);
    ASSERT_EQ(jsonLines.size(), expectedFiles.size());
    for (size_t i = 0; i < jsonLines.size(); ++i) {
        const json info = json::parse(jsonLines[i]);
        EXPECT_EQ(info["file"], expectedFiles[i]);
        if (i == 6) {
            EXPECT_EQ(info,
                      json({{"file", expectedFiles[i]},
                            {"error", "cannot open for reading: No such file or directory"}}));
            continue;
        }
        // Entries after the absent file are shifted by one, so index 7 is part 6, with 2 x (40 -
        // 18) x 30 = 1320 triangles. The sizes all differ, so a report in the wrong place would
        // show in its count as well as its path.
        const uint32_t part = uint32_t(i < 6 ? i : i - 1);
        EXPECT_EQ(info["triangles"].get<uint32_t>(), 2 * (40 - 3 * part) * 30);
    }
}

}  // namespace
