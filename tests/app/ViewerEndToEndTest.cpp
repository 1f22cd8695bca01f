// Starts the built viewer on a display, reads its report, quits it with the
// Escape key or the window's close request as a user would, and checks how it
// ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "X11Display.h"

namespace {

struct ViewerRun {
    std::string output;
    bool quitSent = false;
    int exitStatus = -1;  // -1 when the viewer did not exit normally
};

const char* const reportEnd = "Camera Dist: ";

bool reportComplete(const std::string& output) {
    const size_t last = output.find(reportEnd);
    return last != std::string::npos && output.find('\n', last) != std::string::npos;
}

[[noreturn]] void execViewer(const std::string& workDir, const std::string& title,
                             const std::vector<std::string>& args, int outputFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a failed test
    if (chdir(workDir.c_str()) != 0) _exit(126);
    dup2(outputFd, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(title.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(STLVIEW_PATH, argv.data());
    _exit(127);
}

void readUntil(int fd, std::string& output, bool (*done)(const std::string&)) {
    char buffer[4096];
    while (done == nullptr || !done(output)) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        output.append(buffer, size_t(n));
    }
}

// Focus first, then type through the XTEST extension: a key sent to the
// window itself would fail on its release, once the viewer is gone.
bool pressEscape(const std::string& title) {
    const std::string focus =
        "xdotool search --sync --onlyvisible --name '^" + title + "$' windowfocus --sync";
    return std::system(focus.c_str()) == 0 && std::system("xdotool key Escape") == 0;
}

bool closeWindow(const std::string& title) {
    const std::string search = "xdotool search --sync --onlyvisible --name '^" + title + "$'";
    FILE* found = popen(search.c_str(), "r");
    if (found == nullptr) return false;
    unsigned long windowId = 0;
    const bool foundOne = std::fscanf(found, "%lu", &windowId) == 1;
    pclose(found);
    return foundOne && x11Display::askWindowToClose(windowId);
}

// The window is titled with argv[0], so a unique argv[0] finds it.
ViewerRun runViewer(const std::string& workDir, const std::vector<std::string>& args,
                    bool (*quit)(const std::string& title) = pressEscape) {
    static int runNumber = 0;
    const std::string title =
        "stlview-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++runNumber);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        execViewer(workDir, title, args, pipeFds[1]);
    }
    close(pipeFds[1]);
    ViewerRun run;
    readUntil(pipeFds[0], run.output, reportComplete);
    if (reportComplete(run.output)) run.quitSent = quit(title);
    if (!run.quitSent) kill(child, SIGKILL);
    readUntil(pipeFds[0], run.output, nullptr);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

std::string cubeReport(const char* box, const char* counts, const char* measures,
                       const char* frame) {
    return std::string("===== StlModel =====\n") + counts + "  Bounding Box: " + box + "\n" +
           "  Vertex Count: 24\n  Normal Count: 24\n\n\nLoading Elapsed Time: T sec.\n\n" +
           measures + frame;
}

const std::string smallCubeReport =
    cubeReport("(-1.000, -1.000, -1.000) - (1.000, 1.000, 1.000)",
               "Triangle Count: 12\n   Index Count: 36\n", "Surface Area: 24\nVolume: 8\n",
               "Center: (0, 0, 0)\nBounding Radius: 1.73205\nCamera Dist: 3.4641\n");

const std::string largeCubeReport =
    cubeReport("(-2.000, -2.000, -2.000) - (2.000, 2.000, 2.000)",
               "Triangle Count: 12\n   Index Count: 36\n", "Surface Area: 96\nVolume: 64\n",
               "Center: (0, 0, 0)\nBounding Radius: 3.4641\nCamera Dist: 6.9282\n");

const std::string nothingReadReport =
    "===== StlModel =====\nTriangle Count: 0\n   Index Count: 0\n"
    "  Bounding Box: (0.000, 0.000, 0.000) - (0.000, 0.000, 0.000)\n"
    "  Vertex Count: 0\n  Normal Count: 0\n\n\nLoading Elapsed Time: T sec.\n\n"
    "Surface Area: 0\nVolume: 0\nCenter: (0, 0, 0)\nBounding Radius: 0\nCamera Dist: 0\n";

const std::string floatMax = "340282346638528859811704183484516925440.000";
const std::string noTrianglesReport =
    "===== StlModel =====\nTriangle Count: 0\n   Index Count: 0\n"
    "  Bounding Box: (" +
    floatMax + ", " + floatMax + ", " + floatMax + ") - (-" + floatMax + ", -" + floatMax + ", -" +
    floatMax +
    ")\n"
    "  Vertex Count: 0\n  Normal Count: 0\n\n\nLoading Elapsed Time: T sec.\n\n"
    "Surface Area: 0\nVolume: 0\nCenter: (0, 0, 0)\nBounding Radius: inf\nCamera Dist: inf\n";

// What start-up prints after the camera lines: Mesa offers buffer objects
// everywhere; the v-sync lines come only where the display offers swap control
// (not under Xvfb).
const std::string& supportLines() {
    static const std::string lines =
        std::string("Video card supports GL_ARB_vertex_buffer_object.\n") +
        (x11Display::offersGlxExtension("GLX_EXT_swap_control")
             ? "Video card supports GLX_EXT_swap_control.\nDisable V-Sync.\n"
             : "");
    return lines;
}

// The load time varies from run to run; everything else is compared as is.
std::string withoutLoadTime(const std::string& output, bool& timeFound) {
    static const std::regex loadTime("Loading Elapsed Time: ([0-9.e+-]+) sec\\.");
    std::smatch match;
    timeFound = std::regex_search(output, match, loadTime) && std::stod(match[1]) >= 0.0;
    return std::regex_replace(output, loadTime, "Loading Elapsed Time: T sec.");
}

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    const std::string& report;
};

TEST(ViewerEndToEnd, PrintsTheWholeReportAndQuitsWithEscape) {
    // The working directory holds a default model that differs from the
    // fixture named on the command line, so each case shows which one it read.
    const std::string workDir = testing::TempDir() + "stlview_e2e_" + std::to_string(getpid());
    mkdir(workDir.c_str(), 0755);
    writeBytes(workDir + "/cube.stl", fixtures::binaryStl(fixtures::cubeFacets(1.0f)));
    writeBytes(workDir + "/debugger_50k.stl", fixtures::binaryStl(fixtures::cubeFacets(2.0f)));
    writeBytes(workDir + "/no_triangles.stl", fixtures::binaryStl({}));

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
        const ViewerRun run = runViewer(workDir, runCase.args);
        bool timeFound = false;
        EXPECT_EQ(withoutLoadTime(run.output, timeFound), runCase.report + supportLines());
        EXPECT_TRUE(timeFound);
        EXPECT_TRUE(run.quitSent);
        EXPECT_EQ(run.exitStatus, 0);
    }
}

// The toolkit destroys the window and its context before the exit handlers
// run; releasing the buffers then must do no harm.
TEST(ViewerEndToEnd, ClosingTheWindowEndsTheViewerCleanly) {
    const std::string workDir =
        testing::TempDir() + "stlview_e2e_close_" + std::to_string(getpid());
    mkdir(workDir.c_str(), 0755);
    writeBytes(workDir + "/cube.stl", fixtures::binaryStl(fixtures::cubeFacets(1.0f)));

    const ViewerRun run = runViewer(workDir, {"cube.stl"}, closeWindow);
    bool timeFound = false;
    EXPECT_EQ(withoutLoadTime(run.output, timeFound), smallCubeReport + supportLines());
    EXPECT_TRUE(run.quitSent);
    EXPECT_EQ(run.exitStatus, 0);
}

}  // namespace
