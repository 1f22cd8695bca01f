#pragma once

#include <string>
#include <vector>

// Runs the built viewer the way a user does: starts it on the display, reads
// its report, then quits it from its window, and tells how it ended. One
// implementation per platform (POSIX with X11, Windows).

struct ViewerRun {
    std::string output;     // standard output, byte for byte
    bool quitSent = false;  // whether the quit reached the window
    int exitStatus = -1;    // -1 when the viewer did not exit normally
};

enum class ViewerQuit {
    escapeKey,     // the Escape key, typed into the focused window
    closeRequest,  // what the window's close button asks
};

// Whether `output` holds the report up to the end of its camera line, which
// comes after the window has been created.
inline bool viewerReportComplete(const std::string& output) {
    const size_t last = output.find("Camera Dist: ");
    return last != std::string::npos && output.find('\n', last) != std::string::npos;
}

// Starts the viewer in `workDir` with `args` and a unique argv[0], which is
// also its window title, quits it by `quit` once the report is complete (or
// kills it when the report never completes), and waits until it has ended.
ViewerRun runViewer(const std::string& workDir, const std::vector<std::string>& args,
                    ViewerQuit quit);

// The window system's swap-control extension when the display's driver offers
// it ("GLX_EXT_swap_control" or "WGL_EXT_swap_control"); empty otherwise.
std::string offeredSwapControlExtension();

// How the viewer's standard output ends a line: the C runtime on Windows
// writes "\n" as "\r\n" to a text-mode stream.
extern const char* const viewerLineEnd;

// Creates a directory for the files of one test, unique to this process,
// under the test framework's temporary directory; returns its path.
std::string makeWorkDirectory(const std::string& stem);
