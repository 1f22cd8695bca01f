/*
 * Starts the tool with fork and exec and gathers its results. runTool() opens the files or the
 * terminal, the child rewires its own streams in startTool(), and the parent closes its copies,
 * waits and reads back what was written. Setup done in the child leaves the test process itself
 * unchanged.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ToolProcess.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Once the tool's side of a pseudo-terminal is closed, Linux reports a read error instead
        // of an end of file, so both count as the end.
        if (n <= 0) return text;
        text.append(buffer, size_t(n));
    }
}

// In the child, between fork and exec: only async-signal-safe calls.
void setStandardOutput(ToolStart::Output output, int outFd) {
    int brokenPipe[2];
    switch (output) {
        case ToolStart::Output::collected:
            dup2(outFd, STDOUT_FILENO);
            break;
        case ToolStart::Output::closed:
            close(STDOUT_FILENO);
            break;
        case ToolStart::Output::full:
            dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
            break;
        case ToolStart::Output::brokenPipe:
            if (pipe(brokenPipe) != 0) _exit(126);
            // The pipe is made in the child, so closing this end leaves no reader anywhere and a
            // write fails at once.
            close(brokenPipe[0]);
            dup2(brokenPipe[1], STDOUT_FILENO);
            signal(SIGPIPE, SIG_IGN);
            break;
    }
}

[[noreturn]] void startTool(const std::vector<std::string>& args, const ToolStart& start, int outFd,
                            int errFd) {
    setStandardOutput(start.output, outFd);
    dup2(errFd, STDERR_FILENO);
    if (start.fileSizeLimit > 0) {
        // The hard limit is set as well, so an unprivileged tool cannot raise it again.
        const rlimit limit{rlim_t(start.fileSizeLimit), rlim_t(start.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Set in both cases because an ignored signal stays ignored across exec and could be inherited
    // from the test runner.
    signal(SIGXFSZ, start.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(STLTOOL_PATH));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(STLTOOL_PATH, argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffers copied from the test
    // process.
    _exit(127);
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const ToolStart& start) {
    // With the process id, the counter keeps the files of different runs and of parallel test
    // processes apart.
    static int runNumber = 0;
    const std::string stem = testing::TempDir() + "stltool_run_" + std::to_string(getpid()) + "_" +
                             std::to_string(++runNumber);
    const int outFd = open((stem + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFd = -1, terminal = -1;
    if (start.errOnTerminal) {
        if (openpty(&terminal, &errFd, nullptr, nullptr, nullptr) != 0) return {};
    } else {
        errFd = open((stem + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    const pid_t child = fork();
    if (child == 0) startTool(args, start, outFd, errFd);
    close(outFd);
    // If the parent kept this open, drain() would never see the terminal close.
    close(errFd);
    ToolRun run;
    // The terminal holds little: read it while the tool runs, until it closes.
    if (terminal >= 0) {
        run.err = drain(terminal);
        close(terminal);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A failed start shows up here as 126 or 127, a tool ended by a signal as -1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = fileText(stem + ".out");
    if (terminal < 0) run.err = fileText(stem + ".err");
    std::remove((stem + ".out").c_str());
    std::remove((stem + ".err").c_str());
    return run;
}

std::string makeTestDirectory() {
    // Must be called from a running test, since outside one there is no current test to name the
    // directory after.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = testing::TempDir() + "stltool_" + test->test_suite_name() + "_" +
                             test->name() + "_" + std::to_string(getpid()) + "/";
    // Clears leftovers of an earlier process that had the same id.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}
