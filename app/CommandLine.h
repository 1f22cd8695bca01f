#pragma once

#include <ostream>

// What the viewer's command line asks for. The one argument is a file path,
// except that "--help", "-h" and "--version" ask for the usage or the version
// when no file of that name exists: a model really named "--help" still opens.
enum class ViewerRequest {
    openModel,
    printUsage,
    printVersion,
};

ViewerRequest viewerRequest(int argc, char** argv);

// The options that may come beside the file.
struct ViewerOptions {
    bool fullDetail = false;  // "--full-detail": never the simplified level
};

// Takes the options beside the file out of the arguments, wherever they
// stand, so that what is left is judged as before (exactly one argument is
// the file): `argc` shrinks and argv's later entries move up, the closing
// null included. An argument is taken as an option only when no file of
// that name exists.
ViewerOptions takeViewerOptions(int& argc, char** argv);

// The usage: the file argument and the default model, the keys (from the key
// table) and the mouse, and where stltool is.
void printUsage(std::ostream& out);

// "stlview VERSION" and a line end.
void printVersion(std::ostream& out);
