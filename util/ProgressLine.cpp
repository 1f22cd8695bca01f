#include <stlmesh/ProgressLine.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

#include <stlmesh/ShownName.h>

namespace stlmesh {

namespace {

// Carriage return, then erase to the end of the line: the next text starts
// on a clean line.
const char kEraseLine[] = "\r\033[K";

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, bool draw, size_t files)
    : stream(out), shown(draw), fileCount(files) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::show(size_t index, const std::string& path) {
    if (!shown) return;
    stream << kEraseLine << '[' << index + 1 << '/' << fileCount << "] " << shownName(path)
           << std::flush;
    drawn = true;
}

void ProgressLine::clear() {
    if (!drawn) return;
    stream << kEraseLine << std::flush;
    drawn = false;
}

bool standardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace stlmesh
