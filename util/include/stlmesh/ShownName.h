#pragma once

#include <string>

namespace stlmesh {

// A file name as it is written for people (error lines, progress, text
// reports): a name may hold any byte but '/', and a control character in it
// would drive the terminal (clear the screen, forge a line). Each byte that
// is not printable text is written as a C escape, as `ls -b` does: "\n",
// "\t", "\033" (octal otherwise), and so is each byte that is not part of
// valid UTF-8 and each C1 control (U+0080 to U+009F, which terminals obey
// too); on POSIX a backslash is doubled, so every escape reads one way. A
// name of printable UTF-8 comes out as it is.
std::string shownName(const std::string& name);

}  // namespace stlmesh
