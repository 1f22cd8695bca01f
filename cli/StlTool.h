#pragma once

#include "ToolStreams.h"

// The whole of stltool: parses the command line into one subcommand and runs
// it. Returns the exit status (ExitCode); --help and --version give 0 and
// print to out, a usage error prints "stltool: MESSAGE" to err and gives 2.
// Whatever ran, output that did not arrive gives "stltool: write error:
// REASON" on err and 1. Never throws.
int runStlTool(int argc, const char* const* argv, ToolStreams& streams);
