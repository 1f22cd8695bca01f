#pragma once

#include <string>
#include <vector>

namespace stlmesh {

// The mesh file formats the library knows, as one table: each row names a
// format, the file-name extension that stands for it, and what the library
// can do with it. Programs choose a format from a path or a name through
// these functions and list the known ones from the same rows, so a format
// added to the table is known everywhere at once.
enum class MeshFormat { stl, obj, ply, off, threeMf };

struct MeshFormatRow {
    MeshFormat format;
    const char* name;       // lowercase, as --to takes it: "stl"
    const char* extension;  // without the dot, lowercase: "stl"
    const char* title;      // for help texts: "STL (ASCII or binary)"
};

// Every known format, STL first. 3MF is known only in a build with lib3mf
// (STLMESH_WITH_3MF).
const std::vector<MeshFormatRow>& meshFormats();

// The format named by the path's extension (the text after the last '.' of
// its last component, in any case). Returns false, and leaves format alone,
// when the path has an extension that names no known format. A path
// without an extension (as /dev/stdout) gives STL.
bool meshFormatOfPath(const std::string& path, MeshFormat& format);

// The format of that name, in any case ("obj", "PLY"); false when unknown.
bool meshFormatNamed(const std::string& name, MeshFormat& format);

// The row of a format.
const MeshFormatRow& meshFormatRow(MeshFormat format);

// The known names for a message, comma-separated: "stl, obj, ply, off".
std::string meshFormatNameList();

}  // namespace stlmesh
