#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs the built viewer the way a user does: starts it on the display, reads
// what it prints as it goes, types keys into its window, quits it from there,
// and tells how it ended. One implementation per platform (POSIX with X11,
// Windows).

struct ViewerRun {
    std::string output;     // standard output, byte for byte
    std::string errors;     // standard error, byte for byte (but see the Windows driver)
    bool quitSent = false;  // whether the quit reached the window
    int exitStatus = -1;    // -1 when the viewer did not exit by itself
};

enum class ViewerQuit {
    escapeKey,     // the Escape key, typed into the focused window
    closeRequest,  // what the window's close button asks
};

// Whether the viewer is given the test's display, or started with none at
// all (only where a display can be withheld: see displayCanBeWithheld).
enum class ViewerDisplay {
    shared,
    none,
};

// One viewer running in the background, started in `workDir` with `args` and
// a unique argv[0], which is also its window title. The viewer's output is
// read only while the test waits for it. A viewer still running when the
// session ends is killed.
class ViewerSession {
public:
    ViewerSession(const std::string& workDir, const std::vector<std::string>& args,
                  ViewerDisplay display = ViewerDisplay::shared);
    ~ViewerSession();
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    // Reads the viewer's output until `done` holds for what has been read,
    // both streams have ended, or `timeoutSeconds` have passed; returns
    // whether `done` holds.
    bool waitFor(const std::function<bool(const ViewerRun&)>& done, double timeoutSeconds = 30.0);

    // Focuses the window and types `key` ('r', or 27 for Escape) through the
    // system's input queue, as a keyboard does. Returns whether it was sent.
    bool typeKey(char key);

    // Quits by `quit`; returns whether the request reached the window.
    bool quit(ViewerQuit quit);

    // Reads the rest of the output and waits for the viewer to end, killing
    // it when it does not end within the bound; returns the whole run.
    ViewerRun finish();

    const ViewerRun& run() const { return current; }

private:
    struct Process;  // the platform's handles
    std::unique_ptr<Process> process;
    std::string title;
    ViewerRun current;
};

// Whether `output` holds the report up to the end of its camera line, which
// comes after the window has been created.
inline bool viewerReportComplete(const std::string& output) {
    const size_t last = output.find("Camera Dist: ");
    return last != std::string::npos && output.find('\n', last) != std::string::npos;
}

// The window system's swap-control extension when the display's driver offers
// it ("GLX_EXT_swap_control" or "WGL_EXT_swap_control"); empty otherwise.
std::string offeredSwapControlExtension();

// How the viewer's output ends a line: the C runtime on Windows writes "\n"
// as "\r\n" to a text-mode stream.
extern const char* const viewerLineEnd;

// Whether a viewer can be started without any display: on X11 by leaving
// DISPLAY out of its environment; Windows always has its desktop.
extern const bool displayCanBeWithheld;

// Creates a directory for the files of one test, unique to this process,
// under the test framework's temporary directory; returns its path.
std::string makeWorkDirectory(const std::string& stem);
