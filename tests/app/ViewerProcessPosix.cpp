#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ViewerProcess.h"
#include "X11Display.h"

const char* const viewerLineEnd = "\n";

namespace {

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

}  // namespace

ViewerRun runViewer(const std::string& workDir, const std::vector<std::string>& args,
                    ViewerQuit quit) {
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
    readUntil(pipeFds[0], run.output, viewerReportComplete);
    if (viewerReportComplete(run.output)) {
        run.quitSent = quit == ViewerQuit::escapeKey ? pressEscape(title) : closeWindow(title);
    }
    if (!run.quitSent) kill(child, SIGKILL);
    readUntil(pipeFds[0], run.output, nullptr);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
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
