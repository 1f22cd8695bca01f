#pragma once

// What stltool's exit status tells a script; --help and the README list the
// same table.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitFileError = 1,     // a file could not be read or written
    kExitUsageError = 2,    // the command line was wrong
    kExitProblemFound = 3,  // check, repair: a mesh (repaired) is not a sound solid
};

// The table as --help prints it.
inline const char* exitCodeHelp() {
    return "Exit status:\n"
           "  0  success\n"
           "  1  a file could not be read or written, or (info, check) holds no model\n"
           "  2  usage error\n"
           "  3  (check, repair) a mesh is not sound (after the repair)";
}
