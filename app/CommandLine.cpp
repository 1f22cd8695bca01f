/*
 * Judges the viewer's command line and prints the texts it can ask for. An argument that names an
 * existing file is taken as that file, even when it looks like an option. takeViewerOptions has to
 * run before viewerRequest, which counts what is left: with --full-detail still in place, --help
 * would be one of two arguments and a model would be opened instead.
 */
#include "CommandLine.h"

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include <stlmesh/Version.h>

#include "KeyBindings.h"

using stlmesh::stlviewVersion;

namespace {

bool fileExists(const char* path) {
    std::error_code error;
    // The error_code overload does not throw on a file system error; a path that cannot be
    // examined counts as absent.
    return std::filesystem::exists(path, error);
}

bool isOneOf(const char* argument, std::initializer_list<const char*> options) {
    for (const char* option : options)
        if (std::strcmp(argument, option) == 0) return true;
    return false;
}

}  // namespace

ViewerRequest viewerRequest(int argc, char** argv) {
    if (argc != 2 || fileExists(argv[1])) return ViewerRequest::openModel;
    if (isOneOf(argv[1], {"--help", "-h"})) return ViewerRequest::printUsage;
    if (isOneOf(argv[1], {"--version"})) return ViewerRequest::printVersion;
    return ViewerRequest::openModel;
}

ViewerOptions takeViewerOptions(int& argc, char** argv) {
    ViewerOptions options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full-detail") == 0 && !fileExists(argv[i])) {
            options.fullDetail = true;
            continue;
        }
        // Kept arguments slide down over removed ones: "stlview --full-detail a.stl" with argc 3
        // becomes "stlview a.stl" with argc 2.
        argv[kept++] = argv[i];
    }
    // argv[argc] is the closing null, so it must be copied while argc still holds the old count.
    argv[kept] = argv[argc];
    argc = kept;
    return options;
}

void printUsage(std::ostream& out) {
    out << "Usage: stlview [--full-detail] [FILE.stl]\n"
           "Shows an STL mesh (ASCII or binary) lit and spinning in a window and prints\n"
           "its report on standard output; read errors go to standard error. Without\n"
           "FILE, or with more than one argument, opens " STLVIEW_DEFAULT_MODEL
           " from the working\n"
           "directory, else the copy installed with the viewer. The file is read again\n"
           "whenever it changes on disk.\n"
           "\n"
           "Keys:\n";
    printKeyHelp(out);
    out << "Mouse: left drag orbits, right drag moves the camera nearer or farther.\n"
           "\n"
           "stltool, installed beside stlview, reads, checks and converts STL files\n"
           "without a window, and 'stltool render' makes pictures without a display.\n"
           "\n"
           "  --full-detail  draw the whole mesh also while the mouse moves a large one\n"
           "                 (the L key switches it there and back)\n"
           "  -h, --help     this text\n"
           "  --version      the version\n";
}

void printVersion(std::ostream& out) {
    out << "stlview " << stlviewVersion << '\n';
}
