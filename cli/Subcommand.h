#pragma once

#include <functional>
#include <vector>

#include "ToolStreams.h"

namespace CLI {
class App;
}

// Runs a subcommand once the command line has been parsed into the options
// its set-up bound; returns the exit status (ExitCode).
using SubcommandRun = std::function<int(ToolStreams& streams)>;

// One subcommand of stltool: its name, its line in --help, and the function
// that adds its options and arguments to its CLI11 command and returns how
// to run it.
struct Subcommand {
    const char* name;
    const char* description;
    SubcommandRun (*setUp)(CLI::App& command);
};

// Every subcommand, in the order --help lists them.
const std::vector<Subcommand>& subcommands();
