#pragma once

#include <ostream>
#include <string>
#include <vector>

// Where stltool writes: results to out, errors (and progress, on a terminal)
// to err.
struct ToolStreams {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
    // The system's reason for the first failed write to out, once
    // outputArrived() has seen one.
    std::string outError = {};
};

// Flushes out and tells whether everything written to it so far arrived
// (not so on a full disk, a closed descriptor, a broken pipe); the first
// failure's reason goes to streams.outError.
bool outputArrived(ToolStreams& streams);

// Writes "stltool: PATH: TEXT" to err, where TEXT says what failed and why
// without the path (the library's errorText()); PATH is escaped as
// shownName() does.
void reportFileError(std::ostream& err, const std::string& path, const std::string& text);

// Checks the outputs as outputTargetProblem() does; on a problem writes
// "stltool: PROBLEM" to err and returns false.
bool outputTargetsAreSafe(std::ostream& err, const std::vector<std::string>& inputs,
                          const std::vector<std::string>& outputs);
