#include <iostream>

#include <stlmesh/ProgressLine.h>

#include "StlTool.h"

using stlmesh::standardErrorIsTerminal;
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A standard stream that was closed (`stltool info f.stl >&-`) gets a
// descriptor that reads nothing and refuses writes (EBADF), so that results
// written to it fail as they should, and no file the tool opens later takes
// its number and receives them.
void holdClosedStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
    holdClosedStandardStreams();
#endif
    ToolStreams streams{std::cout, std::cerr, standardErrorIsTerminal()};
    return runStlTool(argc, argv, streams);
}
