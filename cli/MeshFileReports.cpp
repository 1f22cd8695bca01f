/*
 * Runs a list of files through reading, judging and describing, and prints the outcomes in order.
 * Helper threads produce a FileOutcome per file, with running out of memory turned into an error
 * text; the calling thread alone prints them and updates the flags behind the exit status.
 * reportEachFile is reportEachOutcome with a standard read step, and outcomeOfModel judges a file
 * before its description is made. The one variable both sides share is outputFailed, which stops
 * further reading once output is lost.
 */
#include "MeshFileReports.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <new>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/ProgressLine.h>
#include <stlmesh/StlFileFacts.h>
#include <stlmesh/StlModel.h>
#include <stlmesh/Stopwatch.h>

#include "ExitCode.h"
#include "FilesInOrder.h"
#include "JsonLine.h"

using stlmesh::judgeStlFile;
using stlmesh::ProgressLine;
using stlmesh::readMeshFile;
using stlmesh::StlFileVerdict;
using stlmesh::StlModel;
using stlmesh::Stopwatch;

namespace {

FileOutcome readAndDescribe(const std::string& path, const DescribeFile& describe) {
    StlModel model;
    Stopwatch stopwatch;
    stopwatch.start();
    const bool read = readMeshFile(model, path.c_str());
    stopwatch.stop();
    if (!read) return FileOutcome{FileReport(path), false, model.errorText(), {}};
    // The description is passed as a callback so that it is made only for a file judged to be a
    // model; the stopwatch has already stopped, so the time covers the read alone.
    return outcomeOfModel(path, model.fileFacts(), model.triangleCount(),
                          [&] { return describe(path, model, stopwatch.elapsedSeconds()); });
}

FileOutcome outcomeOrOutOfMemory(const std::string& path, const OutcomeOfFile& outcomeOf) {
    // On a helper thread, where an escaping exception would end the process.
    try {
        return outcomeOf(path);
    } catch (const std::bad_alloc&) {
        return FileOutcome{FileReport(path), false, "cannot read: out of memory", {}};
    }
}

// The record of a file that could not be read or described, in its place
// among the others.
void printJsonError(std::ostream& out, const std::string& path, const std::string& error) {
    JsonLine line;
    line.addString("file", path);
    line.addString("error", error);
    out << line.text() << '\n';
}

}  // namespace

void addFileListOptions(CLI::App& command, FileListOptions& options) {
    command.add_option("FILE", options.paths, "STL files, ASCII or binary")->required();
    command.add_flag("--json", options.json, "One JSON object per file (JSON Lines)");
}

FileOutcome outcomeOfModel(const std::string& path, const stlmesh::StlFileFacts& facts,
                           uint32_t triangleCount, const std::function<FileOutcome()>& describe) {
    const StlFileVerdict verdict = judgeStlFile(facts, triangleCount);
    if (!verdict.problem.empty()) return FileOutcome{FileReport(path), false, verdict.problem, {}};
    FileOutcome outcome = describe();
    // Replaces any warnings that describe() set itself.
    outcome.warnings = verdict.warnings;
    return outcome;
}

int reportEachFile(ToolStreams& streams, const std::vector<std::string>& paths, bool json,
                   const DescribeFile& describe) {
    // Capturing by reference is sound because forEachFileInOrder joins its helpers before it
    // returns, while describe is still alive.
    return reportEachOutcome(streams, paths, json, [&describe](const std::string& path) {
        return readAndDescribe(path, describe);
    });
}

int reportEachOutcome(ToolStreams& streams, const std::vector<std::string>& paths, bool json,
                      const OutcomeOfFile& outcomeOf) {
    ProgressLine progress(streams.err, streams.errIsTerminal, paths.size());
    bool anyFailed = false, anyNotPassed = false, anyPrinted = false;
    if (paths.size() > 1) progress.show(0, paths[0]);
    // Once the output fails, the files not yet read are left unread.
    std::atomic<bool> outputFailed{false};
    forEachFileInOrder<FileOutcome>(
        paths.size(), kFilesReadAtOnce,
        [&](size_t i) {
            // This placeholder is never printed: outputFailed does not go back to false once set,
            // and the delivery step returns early when it is true.
            return outputFailed ? FileOutcome{FileReport(paths[i]), false, {}, {}}
                                : outcomeOrOutOfMemory(paths[i], outcomeOf);
        },
        [&](size_t i, FileOutcome& outcome) {
            if (outputFailed) return;
            // Takes the progress line away before anything else is printed, so that the two do not
            // mix on a terminal.
            progress.clear();
            // The error text alone picks the branch, so passed is ignored for a file that has one,
            // and such a file counts as failed, not as unsound.
            if (!outcome.error.empty()) {
                anyFailed = true;
                reportFileError(streams.err, paths[i], outcome.error);
                if (json) printJsonError(streams.out, paths[i], outcome.error);
            } else {
                for (const std::string& warning : outcome.warnings) {
                    reportFileError(streams.err, paths[i], "warning: " + warning);
                }
                anyNotPassed = anyNotPassed || !outcome.passed;
                if (json) {
                    outcome.report.printJson(streams.out);
                } else {
                    // The empty line goes before every block but the first. A failed file does not
                    // set anyPrinted, so if file 0 fails and file 1 is described, the output still
                    // starts without an empty line.
                    if (anyPrinted) streams.out << '\n';
                    outcome.report.printText(streams.out);
                }
                anyPrinted = true;
            }
            outputFailed = !outputArrived(streams);
            // Names the file now being waited for: after file 0 of 3 is delivered, it shows 1 done
            // and the path of file 1. After the last file nothing is shown, so the line stays
            // cleared.
            if (!outputFailed && i + 1 < paths.size()) progress.show(i + 1, paths[i + 1]);
        },
        [&](size_t i) { progress.show(i, paths[i]); });
    if (anyFailed || outputFailed) return kExitFileError;
    return anyNotPassed ? kExitProblemFound : kExitSuccess;
}
