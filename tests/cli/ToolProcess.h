#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the built stltool as a process, the way a script does, and collects
// what it wrote and how it ended. One implementation per platform.

struct ToolRun {
    std::string out;      // standard output, line ends as "\n"
    std::string err;      // standard error, line ends as "\n"
    int exitStatus = -1;  // -1 when the tool did not exit by itself (killed)
};

// How the tool is started beyond its arguments (POSIX only; Windows starts it
// plainly).
struct ToolStart {
    // Files the tool writes may grow to this many bytes (0: no limit); past
    // it a write fails, or the tool is killed unless it ignores the signal.
    uint64_t fileSizeLimit = 0;
    bool fileSizeSignalIgnored = false;
    // Standard error on a terminal (a pseudo-terminal) rather than a file.
    bool errOnTerminal = false;
    // Standard output: a file (collected as ToolRun::out), closed, the
    // always-full /dev/full, or a pipe whose reader has gone (SIGPIPE
    // ignored, so writes fail with EPIPE).
    enum class Output { collected, closed, full, brokenPipe };
    Output output = Output::collected;
};

ToolRun runTool(const std::vector<std::string>& args, const ToolStart& start = {});

// A directory of its own for one test, under the test framework's temporary
// directory, made empty; returns its path with a trailing separator.
std::string makeTestDirectory();
