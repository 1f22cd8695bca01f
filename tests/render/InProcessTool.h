#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "StlTool.h"

// stltool run inside the test process, as its main would run it: the exit
// status and what it wrote to each stream.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

inline ToolRun runTool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "stltool");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out, err;
    ToolStreams streams{out, err, false};
    const int status = runStlTool(int(argv.size()), argv.data(), streams);
    return {status, out.str(), err.str()};
}
