#include <iostream>

#include <stlmesh/ProgressLine.h>

#include "StlTool.h"

using stlmesh::standardErrorIsTerminal;

int main(int argc, char** argv) {
    ToolStreams streams{std::cout, std::cerr, standardErrorIsTerminal()};
    return runStlTool(argc, argv, streams);
}
