/*
 * Hands the command line to runViewer and makes its result the exit status.
 */
#include "Startup.h"

int main(int argc, char** argv) {
    return runViewer(argc, argv);
}
