#pragma once

#include <ostream>
#include <string>

// Where stltool writes: results to out, errors (and progress, on a terminal)
// to err.
struct ToolStreams {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
};

// Writes "stltool: PATH: MESSAGE" to err. The library's messages end in the
// path they failed on; that ending is dropped, since the line starts with it.
void reportFileError(std::ostream& err, const std::string& path, const std::string& message);
