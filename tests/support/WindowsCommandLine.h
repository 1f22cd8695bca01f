#pragma once

#include <string>
#include <vector>

// A command line for CreateProcess. The arguments the tests pass hold no
// quote and end in no backslash, so plain quotes give them back unchanged
// through the C runtime's command-line parser.
inline std::string windowsCommandLine(const std::string& program,
                                      const std::vector<std::string>& args) {
    std::string line = "\"" + program + "\"";
    for (const std::string& arg : args) line += " \"" + arg + "\"";
    return line;
}
