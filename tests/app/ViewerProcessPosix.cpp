/*
 * Runs the viewer as a forked child whose standard output and error come back through two pipes,
 * and drives its window with xdotool and the X11 helpers. The constructor forks and keeps the read
 * ends; waitFor polls them and gathers the text into the run that finish completes with the exit
 * status. Nothing drains the pipes between those calls. The window is found by the unique title
 * the constructor passes as argv[0].
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ViewerProcess.h"
#include "X11Display.h"

const char* const viewerLineEnd = "\n";
const bool displayCanBeWithheld = true;

// A value of -1 means no child or no open stream; the destructor and finish rely on this to skip
// what was never started or is already closed.
struct ViewerSession::Process {
    pid_t pid = -1;
    int outputFd = -1;
    int errorFd = -1;
    bool reaped = false;
};

namespace {

// Bound for the viewer to end once its output has ended or it was asked to.
constexpr double exitWaitSeconds = 30.0;

[[noreturn]] void execViewer(const std::string& workDir, const std::string& title,
                             const std::vector<std::string>& args, ViewerDisplay display,
                             int outputFd, int errorFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a failed test
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // copied from the test process.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    dup2(outputFd, STDOUT_FILENO);
    dup2(errorFd, STDERR_FILENO);
    if (display == ViewerDisplay::none) unsetenv("DISPLAY");
    std::vector<char*> argv{const_cast<char*>(title.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(STLVIEW_PATH, argv.data());
    _exit(127);
}

double secondsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Appends what one ready stream holds; closes it at its end.
void readReady(int& fd, short events, std::string& text) {
    // poll ignores a negative descriptor and reports no events for it, so a stream that is already
    // closed stops here.
    if (events == 0) return;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        text.append(buffer, size_t(n));
    } else {
        close(fd);
        fd = -1;
    }
}

// Focus first, then type through the XTEST extension: a key sent to the
// window itself would fail on its release, once the viewer is gone.
bool typeIntoWindow(const std::string& title, const std::string& keyName) {
    // The anchors demand the whole title: without them a search for a title ending in "-1" would
    // also match one ending in "-10".
    const std::string focus =
        "xdotool search --sync --onlyvisible --name '^" + title + "$' windowfocus --sync";
    const std::string type = "xdotool key " + keyName;
    return std::system(focus.c_str()) == 0 && std::system(type.c_str()) == 0;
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

}  // namespace

ViewerSession::ViewerSession(const std::string& workDir, const std::vector<std::string>& args,
                             ViewerDisplay display)
    : process(new Process) {
    static int runNumber = 0;
    title = "stlview-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++runNumber);
    int outputPipe[2];
    int errorPipe[2];
    if (pipe(outputPipe) != 0) return;
    if (pipe(errorPipe) != 0) {
        close(outputPipe[0]);
        close(outputPipe[1]);
        return;
    }
    process->pid = fork();
    if (process->pid == 0) {
        close(outputPipe[0]);
        close(errorPipe[0]);
        execViewer(workDir, title, args, display, outputPipe[1], errorPipe[1]);
    }
    // The parent must drop its write ends, or the pipes would never report their end after the
    // viewer exits.
    close(outputPipe[1]);
    close(errorPipe[1]);
    process->outputFd = outputPipe[0];
    process->errorFd = errorPipe[0];
}

ViewerSession::~ViewerSession() {
    if (process->pid > 0 && !process->reaped) {
        // The kill comes before the wait, which would otherwise last as long as the viewer runs.
        kill(process->pid, SIGKILL);
        waitpid(process->pid, nullptr, 0);
    }
    if (process->outputFd >= 0) close(process->outputFd);
    if (process->errorFd >= 0) close(process->errorFd);
}

bool ViewerSession::waitFor(const std::function<bool(const ViewerRun&)>& done,
                            double timeoutSeconds) {
    const double deadline = secondsNow() + timeoutSeconds;
    while (!done(current)) {
        const double left = deadline - secondsNow();
        if (left <= 0.0 || (process->outputFd < 0 && process->errorFd < 0)) return false;
        pollfd streams[2] = {{process->outputFd, POLLIN, 0}, {process->errorFd, POLLIN, 0}};
        // The added millisecond rounds up: with 0.4 ms left the timeout is 1, not 0, which would
        // make the loop spin.
        if (poll(streams, 2, int(left * 1000.0) + 1) < 0) return false;
        readReady(process->outputFd, streams[0].revents, current.output);
        readReady(process->errorFd, streams[1].revents, current.errors);
    }
    return true;
}

bool ViewerSession::typeKey(char key) {
    return typeIntoWindow(title, key == 27 ? "Escape" : std::string(1, key));
}

bool ViewerSession::quit(ViewerQuit how) {
    current.quitSent = how == ViewerQuit::escapeKey ? typeKey(27) : closeWindow(title);
    return current.quitSent;
}

ViewerRun ViewerSession::finish() {
    // This condition never holds, so the call reads until both streams end or the bound passes.
    waitFor([](const ViewerRun&) { return false; }, exitWaitSeconds);
    if (process->pid > 0) {
        // Streams still open after the bound: the viewer hangs.
        if (process->outputFd >= 0 || process->errorFd >= 0) kill(process->pid, SIGKILL);
        int status = 0;
        waitpid(process->pid, &status, 0);
        // Once waited for, the pid may be reused by the system, so the destructor must not signal
        // it.
        process->reaped = true;
        // A viewer ended by a signal has no exit code and leaves exitStatus at -1.
        if (WIFEXITED(status)) current.exitStatus = WEXITSTATUS(status);
    }
    return current;
}

std::string offeredSwapControlExtension() {
    const char* const name = "GLX_EXT_swap_control";
    return x11Display::offersGlxExtension(name) ? name : "";
}

std::string makeWorkDirectory(const std::string& stem) {
    const std::string path = testing::TempDir() + stem + "_" + std::to_string(getpid());
    mkdir(path.c_str(), 0755);
    return path;
}
