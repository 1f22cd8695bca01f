// Starts the built viewer on a display, reads its report, quits it with the
// Escape key or the window's close request as a user would, and checks how it
// ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "StlEncoder.h"
#include "ViewerProcess.h"

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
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

// The load time varies from run to run; everything else is compared as is.
std::string withoutLoadTime(const std::string& output, bool& timeFound) {
    static const std::regex loadTime("Loading Elapsed Time: ([0-9.e+-]+) sec\\.");
    std::smatch match;
    timeFound = std::regex_search(output, match, loadTime) && std::stod(match[1]) >= 0.0;
    return std::regex_replace(output, loadTime, "Loading Elapsed Time: T sec.");
}

// The run printed `report` and the support lines, with the platform's line
// ends, and ended with status 0 once asked to quit.
void expectCleanRun(const ViewerRun& run, const std::string& report) {
    bool uniformLineEnds = false;
    bool timeFound = false;
    EXPECT_EQ(withoutLoadTime(withNewlines(run.output, uniformLineEnds), timeFound),
              report + supportLines());
    EXPECT_TRUE(uniformLineEnds);
    EXPECT_TRUE(timeFound);
    EXPECT_TRUE(run.quitSent);
    EXPECT_EQ(run.exitStatus, 0);
}

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    const std::string& report;
};

TEST(ViewerEndToEnd, PrintsTheWholeReportAndQuitsWithEscape) {
    // The working directory holds a default model that differs from the
    // fixture named on the command line, so each case shows which one it read.
    const std::string workDir = makeWorkDirectory("stlview_e2e");
    writeBytes(workDir + "/cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    writeBytes(workDir + "/debugger_50k.stl", StlEncoder::binary(fixtures::cubeFacets(2.0f)));
    writeBytes(workDir + "/no_triangles.stl", StlEncoder::binary({}));

    const RunCase cases[] = {
        {"one relative path is read as given", {"cube.stl"}, smallCubeReport},
        {"one absolute path is read as given", {workDir + "/cube.stl"}, smallCubeReport},
        {"no argument reads the default", {}, largeCubeReport},
        {"two arguments read the default", {"cube.stl", "cube.stl"}, largeCubeReport},
        {"a missing file reports the empty model", {"missing.stl"}, nothingReadReport},
        {"a file without triangles reports an infinite radius",
         {"no_triangles.stl"},
         noTrianglesReport},
    };
    for (const RunCase& runCase : cases) {
        SCOPED_TRACE(runCase.name);
        expectCleanRun(runViewer(workDir, runCase.args, ViewerQuit::escapeKey), runCase.report);
    }
}

// The toolkit destroys the window and its context before the exit handlers
// run; releasing the buffers then must do no harm.
TEST(ViewerEndToEnd, ClosingTheWindowEndsTheViewerCleanly) {
    const std::string workDir = makeWorkDirectory("stlview_e2e_close");
    writeBytes(workDir + "/cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));

    expectCleanRun(runViewer(workDir, {"cube.stl"}, ViewerQuit::closeRequest), smallCubeReport);
}

}  // namespace
