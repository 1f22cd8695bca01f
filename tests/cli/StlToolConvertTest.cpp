/*
 * Runs stltool's convert on files made in a fresh test directory and compares what it writes with
 * what the library's writers make of the same input, mostly byte for byte. The tests go from
 * encodings, colours and transforms to the choice of format, and then to writes that fail, where
 * the folder's listing and the old content of OUT show what was left behind. The last test turns
 * to check and its progress counter. Expected files are written beside the real ones, so they
 * appear in listings too.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include <stlmesh/MeshFileWriter.h>
#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "StlEncoder.h"
#include "ToolFixtures.h"
#include "ToolProcess.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using stlmesh::Float3;
using stlmesh::Matrix4;
using stlmesh::MeshFormat;
using stlmesh::StlModel;
using stlmesh::StlWriteOptions;
using stlmesh::writeMeshFile;

namespace {

using namespace toolfixtures;

// What the library's own writer makes of the file at path, with convert's
// choices: every float's digits, the file's own name, unit normals after a
// transform.
std::string writtenByLibrary(const std::string& path, bool binary, const Matrix4* transform,
                             const std::string& scratch) {
    // The checks here are EXPECT because gtest's ASSERT macros return without a value and so need
    // a void function. The scratch file is overwritten by each call; only its bytes are returned.
    StlModel model;
    EXPECT_TRUE(model.read(path.c_str()));
    StlWriteOptions options;
    options.binary = binary;
    options.transform = transform;
    options.exactDigits = true;
    options.name = model.fileFacts().headerText.c_str();
    options.unitNormals = transform != nullptr;
    EXPECT_TRUE(model.save(scratch.c_str(), options));
    return readAll(scratch);
}

// Floats of every kind a model holds: ordinary ones of all sizes, both
// zeros, subnormals and the limits.
float anyFloat(std::mt19937& random) {
    const float special[] = {0.0f,    -0.0f,    FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MIN * 0.75f,
                             FLT_MAX, -FLT_MAX, FLT_MIN,      123456.78f,    1.0f / 3.0f};
    // One draw in four takes a special value, since random bits would hardly ever hit a zero or a
    // limit.
    if (random() % 4 == 0) return special[random() % std::size(special)];
    uint32_t bits = uint32_t(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Random bits can spell an infinity or a NaN, which are replaced by a whole number from -500
    // to 499. For example, the bits of +infinity, 2139095040, leave 40 after the modulo and give
    // -460.
    return std::isfinite(value) ? value : float(bits % 1000) - 500.0f;
}

// Binary to ASCII and back gives the mesh the binary file gave, bit for
// bit, and its header text: 9 digits carry every float, "-0.0" the sign of
// zero.
TEST(StlToolConvert, AsciiRoundTripKeepsEveryFloatAndTheName) {
    // The fixed seed gives the same facets on each run, so a failure can be repeated.
    std::mt19937 random(20261225);
    std::vector<Facet> facets(2000);
    // The normal's y lies between 1 and 1000, so no normal is zero whatever x and z turn out to
    // be.
    for (Facet& facet : facets) {
        // A normal of its own, so no two facets' corners weld.
        facet.normal = {anyFloat(random), 1.0f + float(random() % 1000), anyFloat(random)};
        for (Float3& corner : facet.corners)
            corner = {anyFloat(random), anyFloat(random), anyFloat(random)};
    }
    const std::string directory = makeTestDirectory();
    const std::string in =
        writeIn(directory, "in.stl", StlEncoder::binary(facets, 2000, 0, "part 12 (rev B)"));
    // Neither run names an encoding, so the first turns binary into ASCII and the second turns
    // that back into binary.
    const std::string ascii = directory + "a.stl", back = directory + "b.stl";
    ASSERT_EQ(runTool({"convert", in, ascii}).exitStatus, 0);
    ASSERT_EQ(runTool({"convert", ascii, back}).exitStatus, 0);
    StlModel original, asText, roundTrip;
    ASSERT_TRUE(original.read(in.c_str()));
    ASSERT_TRUE(asText.read(ascii.c_str()));
    ASSERT_TRUE(roundTrip.read(back.c_str()));
    EXPECT_EQ(asText.fileFacts().headerText, "part 12 (rev B)");
    EXPECT_EQ(roundTrip.fileFacts().headerText, "part 12 (rev B)");
    for (const StlModel* model : {&asText, &roundTrip}) {
        // The counts are asserted before the bytes are compared, because memcmp reads as many
        // bytes as the original holds from both models. Comparing bytes and not floats also tells
        // -0.0 from 0.0.
        ASSERT_EQ(model->vertexCount(), original.vertexCount());
        ASSERT_EQ(model->indexCount(), original.indexCount());
        EXPECT_EQ(std::memcmp(model->vertexData(), original.vertexData(), original.vertexBytes()),
                  0);
        EXPECT_EQ(std::memcmp(model->normalData(), original.normalData(), original.normalBytes()),
                  0);
        EXPECT_EQ(std::memcmp(model->indexData(), original.indexData(), original.indexBytes()), 0);
    }
}

// Names without their folder, sorted because a directory iterator gives entries in no set order.
// Comparing the whole list shows a temporary file left behind as well as a missing one.
std::vector<std::string> filesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Without --ascii or --binary each step takes the other encoding.
TEST(StlToolConvert, RoundTripGivesTheLibrarysOwnBytes) {
    const std::string directory = makeTestDirectory();
    const std::string ascii = writeIn(directory, "in.stl", StlEncoder::ascii(oddCube()));
    const std::string binary = directory + "binary.stl", back = directory + "back.stl";
    ASSERT_EQ(runTool({"convert", ascii, binary}).exitStatus, 0);
    EXPECT_EQ(readAll(binary), writtenByLibrary(ascii, true, nullptr, directory + "expected"));
    const ToolRun run = runTool({"convert", binary, back});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out + run.err, "");
    // The expected text is made from the first file and not from the binary one between, so a loss
    // in either step would show.
    EXPECT_EQ(readAll(back), writtenByLibrary(ascii, false, nullptr, directory + "expected"));
    EXPECT_EQ(filesIn(directory),
              (std::vector<std::string>{"back.stl", "binary.stl", "expected", "in.stl"}));
}

// A coloured binary file converted to binary keeps every record's colour and
// says its convention in info.
TEST(StlToolConvert, ToBinaryKeepsTheColoursAndInfoNamesTheirConvention) {
    const std::string directory = makeTestDirectory();
    // The attribute is stored with each record of the file, and convention is the word info must
    // print for the colours in the converted file.
    struct ColourFile {
        const char* header;
        uint16_t attribute;
        const char* convention;
    };
    // The shift binds before the |, so the first attribute is 0x8000 | 0x7C00 = 0xFC00, with the
    // top bit set. The second has the top bit clear and a COLOR= entry in its header. The third is
    // 0 and must give no colours at all.
    const ColourFile files[] = {
        {"part", 0x8000 | 31 << 10, "solidview"},
        {"part COLOR=\x0A\x14\x1E\xFF", 31, "materialise"},
        {"part", 0, "none"},
    };
    for (const ColourFile& file : files) {
        SCOPED_TRACE(file.convention);
        const std::vector<Facet> facets = oddCube();
        const std::string in = writeIn(
            directory, "coloured.stl",
            StlEncoder::binary(facets, uint32_t(facets.size()), file.attribute, file.header));
        const std::string out = directory + "converted.stl";
        ASSERT_EQ(runTool({"convert", in, out, "--binary"}).exitStatus, 0);
        StlModel original, converted;
        ASSERT_TRUE(original.read(in.c_str()));
        ASSERT_TRUE(converted.read(out.c_str()));
        EXPECT_TRUE(converted.facetColors() == original.facetColors());
        // Two models that both lost their colours would compare equal, so the number of colours is
        // checked too: one for each facet, or none when the attribute is 0.
        EXPECT_EQ(converted.facetColors().size(), file.attribute == 0 ? 0u : facets.size());
        const std::string info = runTool({"info", "--json", out}).out;
        EXPECT_NE(info.find(std::string("\"color\":\"") + file.convention + "\""),
                  std::string::npos)
            << info;
    }
}

TEST(StlToolConvert, ScaleThenTranslateIsTheWritersTransform) {
    const std::string directory = makeTestDirectory();
    const std::string in = writeIn(directory, "in.stl", binaryOf(oddCube()));
    const std::string out = directory + "out.stl";
    ASSERT_EQ(
        runTool({"convert", "--binary", "--scale", "2.5", "--translate", "1,-2,0.125", in, out})
            .exitStatus,
        0);
    // The scale stands on the diagonal and the translation in elements 12 to 14, so points are
    // scaled first: x = 1 becomes 1 x 2.5 + 1 = 3.5, where moving first would give (1 + 1) x 2.5 =
    // 5.
    Matrix4 transform{};
    transform[0] = transform[5] = transform[10] = 2.5f;
    transform[12] = 1.0f, transform[13] = -2.0f, transform[14] = 0.125f, transform[15] = 1.0f;
    EXPECT_EQ(readAll(out), writtenByLibrary(in, true, &transform, directory + "expected"));
    StlModel written;
    ASSERT_TRUE(written.read(out.c_str()));
    // The scale of 2.5 must not show in the normals, which are written with length 1.
    for (const Float3& n : written.getFaceNormals()) {
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-6f);
    }
}

// OUT's extension, in any case, chooses the format unless --to does; a path
// without one is STL. An unknown extension or name is a usage error that
// lists the known formats and writes nothing.
TEST(StlToolConvert, FormatComesFromTheExtensionOrTo) {
    // The options go before the two paths. An empty errPart is found in any string, so the cases
    // that succeed do not check what the tool printed to its error output.
    struct Case {
        std::vector<std::string> options;
        std::string outName;
        int exitStatus;
        std::string errPart;
    };
    // A name without a dot counts as STL, but "part." has an extension, an empty one, and is
    // refused. With --to the name no longer matters: "part.mesh" fails alone and works with --to
    // stl.
    const std::vector<Case> cases = {
        {{}, "part.STL", 0, ""},
        {{}, "part", 0, ""},
        {{"--to", "stl"}, "part.mesh", 0, ""},
        {{"--to", "STL"}, "part.obj.tmp", 0, ""},
        {{}, "part.mesh", 2, "known formats: stl, obj, ply, off"},
        {{}, "part.", 2, "known formats: stl, obj, ply, off"},
        {{"--to", "dxf"}, "part.stl", 2, "unknown format \"dxf\"; known formats: stl, obj"},
        {{"--ascii"}, "part.obj", 2, "only STL and PLY have two encodings"},
        {{"--binary", "--to", "off"}, "part.stl", 2, "only STL and PLY have two encodings"},
        {{"--unit", "inch"}, "part.obj", 2, "only 3MF declares a unit"},
        {{"--to", "stl", "--unit", "parsec"},
         "part.stl",
         2,
         "unknown unit \"parsec\"; known units: micron"},
    };
    const std::string directory = makeTestDirectory();
    const std::string in = writeIn(directory, "in.stl", StlEncoder::ascii(oddCube()));
    // The input is ASCII and the cases that succeed name no encoding, so they all must give the
    // same binary STL.
    const std::string expected = writtenByLibrary(in, true, nullptr, directory + "expected");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outName);
        const std::string out = directory + c.outName;
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(in);
        arguments.push_back(out);
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
        if (c.exitStatus == 0) {
            EXPECT_EQ(readAll(out), expected);
            // Removed so that later cases start without it. Where file names ignore case, a
            // "part.STL" left here would be found as "part.stl" by the cases that expect no file.
            std::filesystem::remove(out);
        } else {
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

// The tool writes what the library's writer for the format writes; a PLY
// is binary unless --ascii asks for text, whatever IN's encoding.
TEST(StlToolConvert, OtherFormatsAreTheLibrarysWriters) {
    // The options and outName go to the tool, while format and ascii tell the library's writer to
    // do the same, so both halves of a case must agree.
    struct Case {
        std::vector<std::string> options;
        std::string outName;
        MeshFormat format;
        bool ascii;
    };
    // Covers an extension in capitals, PLY in both encodings, and --to winning over the extension:
    // the last case writes OFF into a file called part.stl.
    const std::vector<Case> cases = {
        {{}, "part.OBJ", MeshFormat::obj, false},
        {{}, "part.ply", MeshFormat::ply, false},
        {{"--ascii"}, "part.ply", MeshFormat::ply, true},
        {{"--to", "off"}, "part.stl", MeshFormat::off, false},
    };
    const std::string directory = makeTestDirectory();
    const std::string in = writeIn(directory, "in.stl", StlEncoder::ascii(oddCube()));
    // Read once and written in each format, whereas the tool reads the input anew for each case.
    StlModel model;
    ASSERT_TRUE(model.read(in.c_str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outName);
        const std::string out = directory + c.outName, expected = directory + "expected";
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(in);
        arguments.push_back(out);
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out + run.err, "");
        std::string message;
        ASSERT_TRUE(writeMeshFile(model, expected, {c.format, c.ascii, nullptr}, message));
        EXPECT_EQ(readAll(out), readAll(expected));
    }
}

// The whole file is read before the temporary one replaces it.
TEST(StlToolConvert, InPlaceKeepsTheMesh) {
    const std::string directory = makeTestDirectory();
    const std::string path = writeIn(directory, "part.stl", binaryOf(oddCube()));
    // Must come before the run, which replaces the input. The input is binary and no encoding is
    // asked for, so the expected result is ASCII.
    const std::string expected = writtenByLibrary(path, false, nullptr, directory + "expected");
    ASSERT_EQ(runTool({"convert", path, path}).exitStatus, 0);
    EXPECT_EQ(readAll(path), expected);
}

// OUT's folder is a plain file, so nothing can be opened there, for root
// too: the writer's message, naming OUT and not the temporary file.
TEST(StlToolConvert, OutThatCannotBeOpenedReportsTheWritersMessage) {
    const std::string directory = makeTestDirectory();
    const std::string in = writeIn(directory, "in.stl", binaryOf(oddCube()));
    // writeIn returns the path of the file it wrote, so adding "/out.stl" gives a path that goes
    // through a plain file.
    const std::string out = writeIn(directory, "plain.txt", "not a folder") + "/out.stl";
    const ToolRun run = runTool({"convert", in, out});
    EXPECT_EQ(run.exitStatus, 1);
    // The reason is the system's own, which differs between platforms.
    EXPECT_EQ(run.err.rfind("stltool: " + out + ": cannot open for writing: ", 0), 0u) << run.err;
    // The listing shows that the failed run left no temporary file in the folder either.
    EXPECT_EQ(filesIn(directory), (std::vector<std::string>{"in.stl", "plain.txt"}));
}

#ifndef _WIN32

// A device cannot be replaced, so it is written in place: the library's
// message for the failed write, and nothing else touched.
TEST(StlToolConvert, FullDeviceReportsTheWritersMessage) {
    // Linux's /dev/full can be opened like a file, but writes to it fail with "No space left on
    // device". Systems without it skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string directory = makeTestDirectory();
    const std::string in = writeIn(directory, "in.stl", binaryOf(oddCube()));
    const ToolRun run = runTool({"convert", "--binary", in, "/dev/full"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "stltool: /dev/full: cannot write: No space left on device\n");
    EXPECT_EQ(filesIn(directory), std::vector<std::string>{"in.stl"});
}

// Writes that stop part way: the tool killed by the file-size limit, or its
// writes refused past it. Either way OUT holds what it held before.
TEST(StlToolConvert, InterruptedWriteLeavesOutAsItWas) {
    const std::string directory = makeTestDirectory();
    // The torus has 2 x 40 x 40 = 3200 triangles, so its ASCII form is far larger than the 4096
    // bytes allowed below and the write is sure to be cut off. The limit bounds writing only; the
    // input, larger than that too, can still be read.
    const std::string in =
        writeIn(directory, "in.stl", StlEncoder::binary(MeshGenerator::torus(40, 40)));
    const std::string before = "the file that was there\n";
    const std::string out = writeIn(directory, "out.stl", before);
    // The refused run goes first because it checks the listing. A killed tool has no chance to
    // remove a file it began, so that run comes last and its listing is not checked.
    for (const bool signalIgnored : {true, false}) {
        SCOPED_TRACE(signalIgnored ? "write refused" : "tool killed");
        ToolStart start;
        start.fileSizeLimit = 4096;
        // Writing past the limit raises a signal that ends the process by default. If it is
        // ignored, the write fails with "File too large" instead, and the tool can report it and
        // clean up.
        start.fileSizeSignalIgnored = signalIgnored;
        const ToolRun run = runTool({"convert", "--ascii", in, out}, start);
        EXPECT_EQ(readAll(out), before);
        if (signalIgnored) {
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.err, "stltool: " + out + ": cannot write: File too large\n");
            EXPECT_EQ(filesIn(directory), (std::vector<std::string>{"in.stl", "out.stl"}));
        } else {
            // The exit status given for a tool that a signal ended, as it then has none of its
            // own.
            EXPECT_EQ(run.exitStatus, -1);
        }
    }
}

TEST(StlToolConvert, ReadOnlyFolderReportsTheOpenFailure) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const std::string directory = makeTestDirectory();
    const std::string in = writeIn(directory, "in.stl", binaryOf(oddCube()));
    const std::string locked = directory + "locked/";
    std::filesystem::create_directory(locked);
    // Without write permission no file can be created in the folder, while read and execute still
    // let it be listed and entered.
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const ToolRun run = runTool({"convert", in, locked + "out.stl"});
    // Given back right after the run, before the checks, so the folder can be deleted afterwards
    // whatever they find.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "stltool: " + locked + "out.stl: cannot open for writing: Permission denied\n");
    EXPECT_TRUE(std::filesystem::is_empty(locked));
}

// A counter on a terminal, per file; nothing but results elsewhere.
TEST(StlToolProgress, CounterShowsOnATerminalOnly) {
    const std::string directory = makeTestDirectory();
    const std::string a = writeIn(directory, "a.stl", binaryOf(oddCube()));
    const std::string b = writeIn(directory, "b.stl", binaryOf(openCube()));
    ToolStart onTerminal;
    // The first run has its error output on a terminal and the second does not; the files are the
    // same.
    onTerminal.errOnTerminal = true;
    const ToolRun shown = runTool({"check", a, b}, onTerminal);
    // Status 3 comes from the second file, a cube with a hole.
    EXPECT_EQ(shown.exitStatus, 3);
    EXPECT_NE(shown.err.find("[1/2] " + a), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("[2/2] " + b), std::string::npos) << shown.err;
    const ToolRun hidden = runTool({"check", a, b});
    EXPECT_EQ(hidden.err, "");
    // Equal results in both runs show that the counter goes to the error output alone and cannot
    // end up in results sent to a file or pipe.
    EXPECT_EQ(hidden.out, shown.out);
}

#endif

}  // namespace
