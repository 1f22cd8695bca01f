// Starts the built viewer on a display, reads its report and its errors,
// rewrites its file under it, types keys, quits it with the Escape key or the
// window's close request as a user would, and checks how it ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <stlmesh/Version.h>

#include "CubeFixture.h"
#include "MeshGenerator.h"
#include "StlEncoder.h"
#include "ViewerProcess.h"

using stlmesh::stlviewVersion;

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes beside the file, then renames over it, so the viewer never reads a
// half-written file. Windows refuses the rename while the viewer has the file
// open for a read, so it is tried again for a while.
bool replaceFile(const std::string& path, const std::string& bytes) {
    const std::string written = path + ".part";
    writeBytes(written, bytes);
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::rename(written, path, error);
        if (!error) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The start-up report up to the support lines, with the load time as T.
std::string startUpReport(int triangles, const std::string& box, int vertices,
                          const std::string& measuresAndFrame) {
    const std::string vertexCount = std::to_string(vertices);
    return "===== StlModel =====\nTriangle Count: " + std::to_string(triangles) +
           "\n   Index Count: " + std::to_string(3 * triangles) + "\n  Bounding Box: " + box +
           "\n  Vertex Count: " + vertexCount + "\n  Normal Count: " + vertexCount +
           "\n\n\nLoading Elapsed Time: T sec.\n\n" + measuresAndFrame;
}

const std::string smallCubeReport =
    startUpReport(12, "(-1.000, -1.000, -1.000) - (1.000, 1.000, 1.000)", 24,
                  "Surface Area: 24\nVolume: 8\n"
                  "Center: (0, 0, 0)\nBounding Radius: 1.73205\nCamera Dist: 3.4641\n");

const std::string largeCubeReport =
    startUpReport(12, "(-2.000, -2.000, -2.000) - (2.000, 2.000, 2.000)", 24,
                  "Surface Area: 96\nVolume: 64\n"
                  "Center: (0, 0, 0)\nBounding Radius: 3.4641\nCamera Dist: 6.9282\n");

const std::string nothingReadReport =
    startUpReport(0, "(0.000, 0.000, 0.000) - (0.000, 0.000, 0.000)", 0,
                  "Surface Area: 0\nVolume: 0\n"
                  "Center: (0, 0, 0)\nBounding Radius: 0\nCamera Dist: 0\n");

// The +X face of the unit cube alone: an open surface of two triangles,
// whose volume is taken against the centre of its box, in its plane.
const std::string oneFaceReport =
    startUpReport(2, "(1.000, -1.000, -1.000) - (1.000, 1.000, 1.000)", 4,
                  "Surface Area: 4\nVolume: 0\n"
                  "Center: (1, 0, 0)\nBounding Radius: 1.41421\nCamera Dist: 2.82843\n");

const std::string floatMax = "340282346638528859811704183484516925440.000";
const std::string noTrianglesReport =
    startUpReport(0,
                  "(" + floatMax + ", " + floatMax + ", " + floatMax + ") - (-" + floatMax + ", -" +
                      floatMax + ", -" + floatMax + ")",
                  0,
                  "Surface Area: 0\nVolume: 0\n"
                  "Center: (0, 0, 0)\nBounding Radius: inf\nCamera Dist: inf\n");

// What start-up prints after the camera lines: Mesa offers buffer objects
// everywhere; the v-sync lines come only where the display offers swap control
// (Wine's WGL does, GLX under Xvfb does not).
const std::string& supportLines() {
    static const std::string swapControl = offeredSwapControlExtension();
    static const std::string lines =
        std::string("Video card supports GL_ARB_vertex_buffer_object.\n") +
        (swapControl.empty() ? "" : "Video card supports " + swapControl + ".\nDisable V-Sync.\n");
    return lines;
}

// The output with each of the platform's line ends turned into "\n";
// `uniform` tells whether every line ended that way.
std::string withNewlines(const std::string& output, bool& uniform) {
    const std::string lineEnd = viewerLineEnd;
    std::string text;
    size_t lineEnds = 0;
    for (size_t at = 0; at < output.size();) {
        if (output.compare(at, lineEnd.size(), lineEnd) == 0) {
            text += '\n';
            at += lineEnd.size();
            ++lineEnds;
        } else {
            text += output[at++];
        }
    }
    uniform = lineEnds == size_t(std::count(text.begin(), text.end(), '\n'));
    return text;
}

// `text` with "\n" line ends, each of which was the platform's.
std::string normalisedLines(const std::string& text) {
    bool uniformLineEnds = false;
    const std::string lines = withNewlines(text, uniformLineEnds);
    EXPECT_TRUE(uniformLineEnds);
    return lines;
}

// Standard output with "\n" line ends and the load times as T; `reports`
// tells how many load times there were.
std::string normalisedOutput(const ViewerRun& run, size_t& reports) {
    const std::string text = normalisedLines(run.output);
    static const std::regex loadTime("Loading Elapsed Time: ([0-9.e+-]+) sec\\.");
    reports = 0;
    for (std::sregex_iterator at(text.begin(), text.end(), loadTime), end; at != end; ++at) {
        EXPECT_GE(std::stod((*at)[1]), 0.0);
        ++reports;
    }
    return std::regex_replace(text, loadTime, "Loading Elapsed Time: T sec.");
}

// The run printed `report` and the support lines, with the platform's line
// ends, `errors` on standard error, and ended with status 0 once asked to
// quit.
void expectCleanRun(const ViewerRun& run, const std::string& report,
                    const std::string& errors = "") {
    size_t reports = 0;
    EXPECT_EQ(normalisedOutput(run, reports), report + supportLines());
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(normalisedLines(run.errors), errors);
    EXPECT_TRUE(run.quitSent);
    EXPECT_EQ(run.exitStatus, 0);
}

// Starts the viewer, quits it by `quit` once the report is complete, and
// waits until it has ended; a viewer that ends by itself is only waited for.
ViewerRun runViewer(const std::string& workDir, const std::vector<std::string>& args,
                    ViewerQuit quit, ViewerDisplay display = ViewerDisplay::shared) {
    ViewerSession viewer(workDir, args, display);
    if (viewer.waitFor([](const ViewerRun& run) { return viewerReportComplete(run.output); }))
        viewer.quit(quit);
    return viewer.finish();
}

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    const std::string& report;
    std::string errors = "";
};

TEST(ViewerEndToEnd, PrintsTheWholeReportAndQuitsWithEscape) {
    // The working directory holds a default model that differs from the
    // fixture named on the command line, so each case shows which one it read.
    const std::string workDir = makeWorkDirectory("stlview_e2e");
    writeBytes(workDir + "/cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    writeBytes(workDir + "/debugger_50k.stl", StlEncoder::binary(fixtures::cubeFacets(2.0f)));
    writeBytes(workDir + "/no_triangles.stl", StlEncoder::binary({}));
    writeBytes(workDir + "/--help", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    std::filesystem::create_directory(workDir + "/folder.stl");

    const std::string openFailure = ": cannot open for reading: ";
#ifdef _WIN32
    const std::string folderReason = "Permission denied";
#else
    const std::string folderReason = "Is a directory";
#endif
    const RunCase cases[] = {
        {"one relative path is read as given", {"cube.stl"}, smallCubeReport},
        {"one absolute path is read as given", {workDir + "/cube.stl"}, smallCubeReport},
        {"no argument reads the default", {}, largeCubeReport},
        {"two arguments read the default", {"cube.stl", "cube.stl"}, largeCubeReport},
        {"a missing file reports the empty model and the error",
         {"missing.stl"},
         nothingReadReport,
         "stlview: missing.stl" + openFailure + "No such file or directory\n"},
        {"a directory reports the empty model and the error",
         {"folder.stl"},
         nothingReadReport,
         "stlview: folder.stl" + openFailure + folderReason + "\n"},
        {"a file without triangles reports an infinite radius",
         {"no_triangles.stl"},
         noTrianglesReport},
        {"a file really named --help opens", {"--help"}, smallCubeReport},
        {"--full-detail stands beside the file", {"--full-detail", "cube.stl"}, smallCubeReport},
    };
    for (const RunCase& runCase : cases) {
        SCOPED_TRACE(runCase.name);
        expectCleanRun(runViewer(workDir, runCase.args, ViewerQuit::escapeKey), runCase.report,
                       runCase.errors);
    }
}

// With no file named and no default model in the working directory nor
// installed, the report is that of an empty model and standard error says
// how to open one.
TEST(ViewerEndToEnd, WithoutAnyModelItSaysHowToOpenOne) {
    const std::string installedFolder = STLVIEW_INSTALLED_MODEL_FOLDER;
    if (std::filesystem::exists(installedFolder + "/debugger_50k.stl"))
        GTEST_SKIP() << "a default model is installed in " << installedFolder;
    const std::string workDir = makeWorkDirectory("stlview_e2e_no_model");
    const std::string hint =
        "stlview: no model to show: debugger_50k.stl is neither in the "
        "working directory nor in " +
        installedFolder +
        "\nstlview: open an STL file with 'stlview FILE.stl', or from a "
        "file manager\n";
    expectCleanRun(runViewer(workDir, {}, ViewerQuit::escapeKey), nothingReadReport, hint);
}

// What a line of the usage must hold: the file argument, the default model,
// each key of the table with its help, and where stltool is.
const char* const usagePatterns[] = {
    "^Usage: stlview \\[--full-detail\\] \\[FILE\\.stl\\]\n",
    "debugger_50k\\.stl",
    "standard error",
    "\n  Escape +quit\n",
    "\n  Space +buffer objects",
    "\n  I +interleaved",
    "\n  D +filled, wireframe, points\n",
    "\n  A +axes",
    "\n  C +the file's facet colours",
    "\n  L +simplified drawing while the mouse moves",
    "\n  R +reload the file from disk\n",
    "stltool, installed beside stlview",
    "stltool render",
    "\n  --full-detail +draw the whole mesh",
};

TEST(ViewerEndToEnd, HelpAndVersionPrintWithoutAWindowAndExitZero) {
    const std::string workDir = makeWorkDirectory("stlview_e2e_help");
    const std::string version = std::string("stlview ") + stlviewVersion + "\n";
    for (const char* option : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(option);
        const ViewerRun run = runViewer(workDir, {option}, ViewerQuit::escapeKey);
        const std::string output = normalisedLines(run.output);
        if (std::string(option) == "--version") {
            EXPECT_EQ(output, version);
        } else {
            for (const char* pattern : usagePatterns)
                EXPECT_TRUE(std::regex_search(output, std::regex(pattern))) << pattern;
        }
        EXPECT_EQ(run.errors, "");
        EXPECT_FALSE(run.quitSent);  // no window to quit
        EXPECT_EQ(run.exitStatus, 0);
    }
}

// With no display at all the toolkit gives up after the viewer's hint, which
// comes first and names the way to pictures without a display.
TEST(ViewerEndToEnd, WithoutADisplayTheHintComesFirstAndTheStatusIsOne) {
    if (!displayCanBeWithheld) GTEST_SKIP() << "this platform always has a desktop";
    const std::string workDir = makeWorkDirectory("stlview_e2e_no_display");
    writeBytes(workDir + "/cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));

    const ViewerRun run =
        runViewer(workDir, {"cube.stl"}, ViewerQuit::escapeKey, ViewerDisplay::none);
    EXPECT_EQ(run.output, "");
    const std::string hint =
        "stlview: no X display found; 'stltool render FILE.stl -o FILE.png' makes a picture "
        "without one\n";
    EXPECT_EQ(run.errors.substr(0, hint.size()), hint);
    EXPECT_NE(run.errors.find("failed to open display", hint.size()), std::string::npos);
    EXPECT_FALSE(run.quitSent);
    EXPECT_EQ(run.exitStatus, 1);
}

// The toolkit destroys the window and its context before the exit handlers
// run; releasing the buffers then must do no harm.
TEST(ViewerEndToEnd, ClosingTheWindowEndsTheViewerCleanly) {
    const std::string workDir = makeWorkDirectory("stlview_e2e_close");
    writeBytes(workDir + "/cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));

    expectCleanRun(runViewer(workDir, {"cube.stl"}, ViewerQuit::closeRequest), smallCubeReport);
}

// A file larger than the preview's sample shows the sample first and reads
// the whole file on a thread: the report still comes once, when the whole
// model is read, with the lines of any start-up in their order.
TEST(ViewerEndToEnd, ALargeFileIsReportedOnceReadWhole) {
    const std::string workDir = makeWorkDirectory("stlview_e2e_large");
    const std::vector<Facet> torus = MeshGenerator::torusOfAbout(300000);
    writeBytes(workDir + "/torus.stl", StlEncoder::binary(torus));

    const ViewerRun run = runViewer(workDir, {"torus.stl"}, ViewerQuit::escapeKey);
    size_t reports = 0;
    const std::string output = normalisedOutput(run, reports);
    EXPECT_EQ(reports, 1u);
    const std::string summaryStart =
        "===== StlModel =====\nTriangle Count: " + std::to_string(torus.size()) + "\n";
    EXPECT_EQ(output.compare(0, summaryStart.size(), summaryStart), 0) << output;
    const std::string ending =
        "\nBounding Radius: 18.6279\nCamera Dist: 37.2559\n" + supportLines();
    ASSERT_GE(output.size(), ending.size());
    EXPECT_EQ(output.substr(output.size() - ending.size()), ending) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'),
              std::count(smallCubeReport.begin(), smallCubeReport.end(), '\n') +
                  std::count(supportLines().begin(), supportLines().end(), '\n'));
    EXPECT_EQ(normalisedLines(run.errors), "");
    EXPECT_TRUE(run.quitSent);
    EXPECT_EQ(run.exitStatus, 0);
}

// Waits until the viewer has printed `reports` complete reports.
bool waitForReports(ViewerSession& viewer, size_t reports) {
    return viewer.waitFor([reports](const ViewerRun& run) {
        size_t complete = 0;
        for (size_t at = run.output.find("Camera Dist: "); at != std::string::npos;
             at = run.output.find("Camera Dist: ", at + 1)) {
            if (run.output.find('\n', at) != std::string::npos) ++complete;
        }
        return complete >= reports;
    });
}

// Waits until standard error holds `errors` ("\n" line ends).
bool waitForErrors(ViewerSession& viewer, const std::string& errors) {
    return viewer.waitFor([&errors](const ViewerRun& run) {
        bool uniformLineEnds = false;
        return withNewlines(run.errors, uniformLineEnds).find(errors) != std::string::npos;
    });
}

// The file changes under the running viewer as an exporter rewrites it: a
// smaller mesh, then gone (a failed read keeps the mesh), then a good one;
// then R reads it again on demand. Each read that succeeds prints the whole
// report; the failure prints its error once, not at every look.
TEST(ViewerEndToEnd, ReloadsWhenTheFileChangesAndWhenRIsPressed) {
    const std::string workDir = makeWorkDirectory("stlview_e2e_reload");
    const std::string path = workDir + "/part.stl";
    writeBytes(path, StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    const std::vector<Facet> cube = fixtures::cubeFacets(1.0f);
    const std::string oneFace = StlEncoder::binary({cube[0], cube[1]});
    const std::string openFailure =
        "stlview: part.stl: cannot open for reading: No such file or directory\n";

    ViewerSession viewer(workDir, {"part.stl"});
    ASSERT_TRUE(waitForReports(viewer, 1));
    ASSERT_TRUE(replaceFile(path, oneFace));
    ASSERT_TRUE(waitForReports(viewer, 2)) << viewer.run().output;
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_TRUE(waitForErrors(viewer, openFailure)) << viewer.run().errors;
    ASSERT_TRUE(replaceFile(path, StlEncoder::binary(fixtures::cubeFacets(2.0f))));
    ASSERT_TRUE(waitForReports(viewer, 3)) << viewer.run().output;
    ASSERT_TRUE(viewer.typeKey('r'));
    ASSERT_TRUE(waitForReports(viewer, 4)) << viewer.run().output;
    viewer.quit(ViewerQuit::escapeKey);
    const ViewerRun run = viewer.finish();

    size_t reports = 0;
    EXPECT_EQ(normalisedOutput(run, reports),
              smallCubeReport + supportLines() + oneFaceReport + largeCubeReport + largeCubeReport);
    EXPECT_EQ(reports, 4u);
    EXPECT_EQ(normalisedLines(run.errors), openFailure);
    EXPECT_TRUE(run.quitSent);
    EXPECT_EQ(run.exitStatus, 0);
}

// An exporter rewriting the file in place: truncated to nothing, then
// written in pieces. Each state stays until the viewer has said it is not
// ready, so no look can miss one; neither replaces the cube on screen, and
// each is said once. The whole file is then shown.
TEST(ViewerEndToEnd, KeepsTheModelWhileItsFileIsRewrittenInPlace) {
    const std::string workDir = makeWorkDirectory("stlview_e2e_rewrite");
    const std::string path = workDir + "/part.stl";
    writeBytes(path, StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    const std::string larger = StlEncoder::binary(fixtures::cubeFacets(2.0f));
    const std::string empty =
        "stlview: part.stl: not ready: not an STL file: no triangles; "
        "the model shown stays\n";
    const std::string cut =
        "stlview: part.stl: not ready: the header claims 12 triangles, the "
        "file holds 6; the model shown stays\n";
    const auto append = [&path](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::app)
            .write(bytes.data(), std::streamsize(bytes.size()));
    };

    ViewerSession viewer(workDir, {"part.stl"});
    ASSERT_TRUE(waitForReports(viewer, 1));
    writeBytes(path, "");
    ASSERT_TRUE(waitForErrors(viewer, empty)) << viewer.run().errors;
    append(larger.substr(0, 400));
    ASSERT_TRUE(waitForErrors(viewer, empty + cut)) << viewer.run().errors;
    append(larger.substr(400));
    ASSERT_TRUE(waitForReports(viewer, 2)) << viewer.run().output;
    viewer.quit(ViewerQuit::escapeKey);
    const ViewerRun run = viewer.finish();

    size_t reports = 0;
    EXPECT_EQ(normalisedOutput(run, reports), smallCubeReport + supportLines() + largeCubeReport);
    EXPECT_EQ(normalisedLines(run.errors), empty + cut);
    EXPECT_EQ(run.exitStatus, 0);
}

}  // namespace
