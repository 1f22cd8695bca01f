// stltool render and thumbnail as a script runs them: exit status, message
// and the files left behind.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "AddressSanitizer.h"
#include "CubeFixture.h"
#include "InProcessTool.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const std::string& name) {
    // The suffix gives the folder a path of its own beside the file that writeFile makes. Emptying
    // it first matters because the tests below check what a run left in it.
    const fs::path folder = fs::path(fixtures::writeFile(name, "")).string() + ".d";
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

struct PngFacts {
    int width = 0, height = 0, channels = 0;
};

// Reads the size and channel count from the header without decoding the pixels. A failure is
// recorded with the path, and the calling test goes on.
PngFacts pngFacts(const fs::path& path) {
    PngFacts facts;
    EXPECT_TRUE(stbi_info(path.string().c_str(), &facts.width, &facts.height, &facts.channels))
        << path;
    return facts;
}

TEST(StlToolRender, ExitStatusMessageAndFileForEachKindOfRequest) {
    const std::string cube =
        fixtures::writeFile("cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    const std::string empty = fixtures::writeFile("empty.stl", StlEncoder::binary({}));
    const fs::path folder = freshFolder("render");
    const std::string png = (folder / "out.png").string();
    // One command line and what it must lead to. A width of 0 also means that the output folder
    // has to be empty afterwards.
    struct RenderCase {
        std::vector<std::string> arguments;
        int status;
        const char* message;  // in stderr; "" for none
        int width;            // of the PNG written; 0 for none
        int height;
    };
    // Status 2 goes with arguments that are refused, 1 with a file that cannot be read or written.
    // The sizes probe both ends of 1 to 16384, and 4294967297 is 2^32 + 1, which would pass as 1
    // if it were cut to 32 bits. "0x10" must be read as width 0 and height 10, not as a
    // hexadecimal number, and "64x48 " fails for its trailing space.
    const RenderCase cases[] = {
        {{cube, "-o", png}, 0, "", 800, 600},
        {{cube, "-o", png, "--size", "64x48", "--mode", "wire", "--view", "top"}, 0, "", 64, 48},
        {{cube, "-o", png, "--size", "16384x1", "--no-axes"}, 0, "", 16384, 1},
        {{empty, "-o", png, "--size", "40x30"}, 0, "", 40, 30},
        {{cube, "-o", png, "--size", "0x0"}, 2, "each side is from 1", 0, 0},
        {{cube, "-o", png, "--size", "16385x10"}, 2, "each side is from 1", 0, 0},
        {{cube, "-o", png, "--size", "big"}, 2, "WIDTHxHEIGHT", 0, 0},
        {{cube, "-o", png, "--mode", "solid"},
         2,
         "stltool: --mode: one of fill, wire, points\n",
         0,
         0},
        {{cube, "-o", png, "--view", "side"},
         2,
         "--view: one of iso, front, back, left, right, top, bottom\n",
         0,
         0},
        {{cube, "-o", png, "--size", "4294967297x1"}, 2, "each side is from 1", 0, 0},
        {{cube, "-o", png, "--size", "0x10"}, 2, "each side is from 1", 0, 0},
        {{cube, "-o", png, "--size", "64x48 "}, 2, "WIDTHxHEIGHT", 0, 0},
        {{cube, "-o", png, "--tilt", "nan"}, 2, "--tilt: must be a number of degrees", 0, 0},
        {{cube, "-o", png, "--turn", "1e300"}, 2, "--turn: must be a number of degrees", 0, 0},
        {{cube, "-o", png, "--max-triangles", "1.5"},
         2,
         "--max-triangles: must be a whole number from 1 to 100000000",
         0,
         0},
        {{cube, "-o", png, "--size", "32x24", "--tilt", "-30.5", "--turn", "360"}, 0, "", 32, 24},
        {{cube, "-o", png, "--view", "top", "--tilt", "5"}, 2, "excludes", 0, 0},
        {{cube, "-o", png, "--background", "#12"}, 2, "#RRGGBB", 0, 0},
        {{cube, cube, "-o", png}, 2, "give -o OUT.png for one IN", 0, 0},
        {{cube}, 2, "give -o OUT.png for one IN", 0, 0},
        {{folder.string() + "/missing.stl", "-o", png},
         1,
         "missing.stl: cannot open for reading: No such file",
         0,
         0},
        {{cube, "-o", (folder / "no" / "x.png").string()}, 1, "No such file", 0, 0},
    };
    for (const RenderCase& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments) line += argument + " ";
        SCOPED_TRACE(line);
        // The cases share one output path. Without this, a picture from an earlier case would
        // break the empty-folder check or stand in for one that was not written. Removing a file
        // that is not there is no error.
        fs::remove(png);
        std::vector<std::string> arguments = {"render"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        // An empty message needs its own branch: find("") succeeds on any text, so the search
        // below would accept unexpected output.
        if (*c.message == '\0') {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
        if (c.width == 0) {
            EXPECT_TRUE(fs::is_empty(folder)) << "nothing may be left behind";
            continue;
        }
        const PngFacts facts = pngFacts(png);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        // None of these cases asks for a transparent background, so each picture is stored as RGB
        // without alpha.
        EXPECT_EQ(facts.channels, 3);
    }
}

TEST(StlToolRender, OutdirDrawsEachFileToItsOwnNameAndGoesOnPastAFailure) {
    const fs::path folder = freshFolder("many");
    const fs::path models = freshFolder("models");
    for (const char* name : {"a.stl", "b.stl"}) {
        // copy_file throws if the target exists, so this relies on models having just been
        // emptied.
        fs::copy_file(fixtures::writeFile(name, StlEncoder::binary(fixtures::cubeFacets(1.0f))),
                      models / name);
    }
    // The missing file stands between the two good ones, so b.png can only appear if the tool goes
    // on after the failure.
    const ToolRun run =
        runTool({"render", (models / "a.stl").string(), (models / "missing.stl").string(),
                 (models / "b.stl").string(), "--outdir", folder.string(), "--size", "32x32",
                 "--background", "transparent"});
    // One failed input is enough for status 1, although the other two are drawn.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.stl"), std::string::npos) << run.err;
    for (const char* name : {"a.png", "b.png"}) {
        const PngFacts facts = pngFacts(folder / name);
        EXPECT_EQ(facts.width, 32);
        EXPECT_EQ(facts.channels, 4);
    }
    EXPECT_FALSE(fs::exists(folder / "missing.png"));
}

// The opaque pixels of the RGBA PNG at `path`, checked to be a square of
// `side` pixels with transparent corners.
int opaquePixels(const std::string& path, int side) {
    int width = 0, height = 0, channels = 0;
    // The 4 makes stb hand back four bytes a pixel, which the index in alpha relies on. channels
    // still receives the file's own count, so the check below does notice a PNG stored without
    // alpha.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    EXPECT_NE(pixels, nullptr);
    if (pixels == nullptr) return 0;
    EXPECT_EQ(width, side);
    EXPECT_EQ(height, side);
    EXPECT_EQ(channels, 4);
    auto alpha = [&](int x, int y) { return pixels[(y * width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(side - 1, side - 1), 0);
    // Only alpha 255 counts; partly transparent pixels, such as blended edges would give, are left
    // out.
    int opaque = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) opaque += alpha(x, y) == 255;
    stbi_image_free(pixels);
    return opaque;
}

TEST(StlToolThumbnail, IsASquareWithTheModelOpaqueOnATransparentBackground) {
    const std::string cube =
        fixtures::writeFile("cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    const fs::path folder = freshFolder("thumb");
    const std::string png = (folder / "t.png").string();
    ASSERT_EQ(runTool({"thumbnail", "-s", "64", cube, png}).status, 0);
    // Counted now because the next run writes to the same path. The bound below is 64 * 64 / 4 =
    // 1024 of 4096 pixels.
    const int whole = opaquePixels(png, 64);
    // The cube's outline fills a good part of the square.
    EXPECT_GT(whole, 64 * 64 / 4);

    // Four of the twelve triangles: fewer pixels, none outside the whole.
    ASSERT_EQ(runTool({"thumbnail", "-s", "64", cube, png, "--max-triangles", "4"}).status, 0);
    const int sampled = opaquePixels(png, 64);
    EXPECT_GT(sampled, 0);
    EXPECT_LT(sampled, whole);

    EXPECT_EQ(runTool({"thumbnail", "-s", "0", cube, png}).status, 2);
    EXPECT_EQ(runTool({"thumbnail", "-s", "16385", cube, png}).status, 2);
    // The option is given as -s, but the message names its long form.
    const ToolRun fraction = runTool({"thumbnail", "-s", "1.5", cube, png});
    EXPECT_EQ(fraction.status, 2);
    EXPECT_NE(fraction.err.find("--size: must be a whole number from 1 to 16384\n"),
              std::string::npos)
        << fraction.err;
    const ToolRun missing = runTool({"thumbnail", (folder / "none.stl").string(), png});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.stl"), std::string::npos);
}

// The file managers' entry, run as they run it: %s the size, %i the input,
// %o the output.
TEST(StlToolThumbnail, TheThumbnailerEntryRunsTheToolForEveryMeshType) {
    std::ifstream entry(STLVIEW_THUMBNAILER);
    ASSERT_TRUE(entry) << STLVIEW_THUMBNAILER;
    std::string line, exec, mimeTypes;
    while (std::getline(entry, line)) {
        // rfind with position 0 can only match at the start of the line, so a "TryExec=" line is
        // not taken for "Exec=". The 5 and 9 are the lengths of the two prefixes.
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        if (line.rfind("MimeType=", 0) == 0) mimeTypes = line.substr(9);
    }
    // Each type includes its closing semicolon, so a longer type that merely begins the same way
    // does not match, and the last one in the list needs its semicolon too.
    for (const char* type :
         {"model/stl;", "model/x.stl-ascii;", "model/x.stl-binary;", "application/sla;",
          "model/obj;", "application/x-ply;", "model/x-off;", "model/3mf;"}) {
        EXPECT_NE(mimeTypes.find(type), std::string::npos) << type;
    }
    const std::string cube =
        fixtures::writeFile("cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    // The same kind of solid as OBJ: eight corners and six four-sided faces, whose indices count
    // from 1.
    const std::string cubeObj = fixtures::writeFile(
        "cube.obj",
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
        "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n");
    for (const std::string& model : {cube, cubeObj}) {
        SCOPED_TRACE(model);
        // The folder is emptied for each model, so the second cannot pass on the picture of the
        // first.
        const std::string png = (freshFolder("entry") / "t.png").string();
        std::istringstream words(exec);
        std::string word;
        std::vector<std::string> arguments;
        // runTool takes only the arguments, so the program name is taken off and checked here.
        words >> word;
        ASSERT_EQ(word, "stltool");
        // The line is split at white space before the paths go in, so a path with a space stays
        // one argument. A placeholder is replaced only where it is a whole word.
        while (words >> word) {
            arguments.push_back(word == "%s"   ? "48"
                                : word == "%i" ? model
                                : word == "%o" ? png
                                               : word);
        }
        const ToolRun run = runTool(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_GT(opaquePixels(png, 48), 0);
    }
}

#if !defined(_WIN32) && !STLVIEW_ADDRESS_SANITIZER

// stltool started with its address space capped, as batch systems and
// thumbnailers run it (ulimit -v): the status it ended with.
int statusUnderAddressSpaceLimit(const std::vector<std::string>& arguments, rlim_t bytes) {
    std::vector<std::string> words = {STLTOOL_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings held by words, so words must not change from here until execv.
    // The null pointer added below ends the list, as execv requires.
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The renderer's own thread count is under test, not one from outside.
        unsetenv("LP_NUM_THREADS");
        // Set in the child, the limit leaves the test process alone and stays in force across
        // execv. With the hard limit equal to the soft one, an unprivileged tool cannot raise it
        // again.
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it copied from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The software renderer starts threads by the core, each with a stack and a
// heap's reservation: on a machine of many cores a picture of a cube needed
// more than two gigabytes.
TEST(ResourceLimit, RenderAndThumbnailDrawWithinTwoGigabytesOfAddressSpace) {
    const std::string cube =
        fixtures::writeFile("limit_cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    const std::string png = (freshFolder("limit") / "cube.png").string();
    // The shift is done in rlim_t because 2 << 30 = 2147483648 does not fit a 32-bit int.
    const rlim_t twoGigabytes = rlim_t(2) << 30;
    EXPECT_EQ(statusUnderAddressSpaceLimit({"render", cube, "-o", png}, twoGigabytes), 0);
    // Checked before the thumbnail run, which writes over the same file. 800 is the width without
    // --size, and 256 below is the thumbnail's side without -s.
    EXPECT_EQ(pngFacts(png).width, 800);
    EXPECT_EQ(statusUnderAddressSpaceLimit({"thumbnail", cube, png}, twoGigabytes), 0);
    EXPECT_GT(opaquePixels(png, 256), 0);
}

#endif

}  // namespace
