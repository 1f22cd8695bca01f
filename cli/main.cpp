#include <iostream>

#include "ProgressLine.h"
#include "StlTool.h"

int main(int argc, char** argv) {
    ToolStreams streams{std::cout, std::cerr, standardErrorIsTerminal()};
    return runStlTool(argc, argv, streams);
}
