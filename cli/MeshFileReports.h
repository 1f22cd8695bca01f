#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileReport.h"
#include "ToolStreams.h"

namespace stlmesh {
class StlModel;
struct StlFileFacts;
}  // namespace stlmesh

namespace CLI {
class App;
}

// The arguments of a subcommand that reports on each of many files.
struct FileListOptions {
    std::vector<std::string> paths;
    bool json = false;
};

// FILE... (at least one) and --json.
void addFileListOptions(CLI::App& command, FileListOptions& options);

// What a subcommand makes of a file it has read: the report to print and
// whether the file passed, or the reason it could not be judged.
struct FileOutcome {
    FileReport report;
    bool passed = true;
    std::string error;                  // not empty: print this instead of the report
    std::vector<std::string> warnings;  // printed to err before the report
};

using DescribeFile = std::function<FileOutcome(const std::string& path,
                                               const stlmesh::StlModel& model, double readSeconds)>;

// A file read as a subcommand needs it and described, or why not.
using OutcomeOfFile = std::function<FileOutcome(const std::string& path)>;

// Reads the files on a few threads, describes each (on the thread that read
// it) and prints the reports in the order of paths: as text blocks separated
// by an empty line, or one JSON object per line. A file that cannot be read
// or described, or that is no model (judgeStlFile: no triangles, a count
// beyond the records present), gets an error line on err (and, with json,
// the record {"file":PATH,"error":TEXT} in its place on out), and the others
// go on; the oddities of one that is get warning lines before its report.
// Each report is flushed as it is printed; once out fails (a full disk, a
// broken pipe) nothing more is read or printed. On a terminal, a progress
// line shows while more than one file, or a read over a second, is under way.
// Returns kExitFileError when any file failed or out failed, else
// kExitProblemFound when any did not pass, else kExitSuccess.
int reportEachFile(ToolStreams& streams, const std::vector<std::string>& paths, bool json,
                   const DescribeFile& describe);

// The same for a subcommand that reads each file its own way: outcomeOf
// reads and describes one file, on a helper thread (memory running out in it
// fails that file alone), and judges a file that read by outcomeOfModel.
int reportEachOutcome(ToolStreams& streams, const std::vector<std::string>& paths, bool json,
                      const OutcomeOfFile& outcomeOf);

// What a file that read comes to: the problem that makes it no model
// (judgeStlFile of its facts and triangle count), or describe()'s outcome
// with the warnings about its oddities.
FileOutcome outcomeOfModel(const std::string& path, const stlmesh::StlFileFacts& facts,
                           uint32_t triangleCount, const std::function<FileOutcome()>& describe);

// How many files are read at once: each read spreads over threads of its own.
constexpr size_t kFilesReadAtOnce = 4;
