/*
 * Maps paths and names to mesh formats through one table of rows. A path is first cut down to its
 * lowercase extension, a name is lowercased whole, and either is then compared with the rows in
 * order. The list of names for messages comes from the same rows, so it shows just what this build
 * can look up.
 */
#include <cctype>

#include <stlmesh/MeshFormat.h>

namespace stlmesh {

namespace {

std::string lowercase(std::string text) {
    // tolower is undefined for negative values other than EOF, which is what bytes above 127 are
    // where char is signed; hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text after the last '.' of the last path component, in lowercase;
// false when there is no '.' there (a leading dot, as in ".obj", belongs to
// the name). A name ending in '.' has an empty extension.
bool extensionOf(const std::string& path, std::string& extension) {
    const size_t nameStart = path.find_last_of("/\\");
    // Cutting the directories off first keeps their dots out: "v1.2/part" leaves "part", which has
    // no extension.
    const std::string name = path.substr(nameStart == std::string::npos ? 0 : nameStart + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return false;
    extension = lowercase(name.substr(dot + 1));
    return true;
}

}  // namespace

// Built on the first call and kept for the whole run, so references to its rows stay valid. STL
// must stay first, as meshFormatRow falls back to the front row.
const std::vector<MeshFormatRow>& meshFormats() {
    static const std::vector<MeshFormatRow> table = {
        {MeshFormat::stl, "stl", "stl", "STL (ASCII or binary)"},
        {MeshFormat::obj, "obj", "obj", "Wavefront OBJ"},
        {MeshFormat::ply, "ply", "ply", "PLY (binary or ASCII)"},
        {MeshFormat::off, "off", "off", "OFF (Object File Format)"},
#if defined(STLMESH_WITH_3MF)
        {MeshFormat::threeMf, "3mf", "3mf", "3MF (3D Manufacturing Format)"},
#endif
    };
    return table;
}

bool meshFormatOfPath(const std::string& path, MeshFormat& format) {
    std::string extension;
    if (!extensionOf(path, extension)) {
        format = MeshFormat::stl;
        return true;
    }
    for (const MeshFormatRow& row : meshFormats()) {
        if (extension == row.extension) {
            format = row.format;
            return true;
        }
    }
    // An extension without a row ends here, the empty one of "part." included.
    return false;
}

bool meshFormatNamed(const std::string& name, MeshFormat& format) {
    const std::string wanted = lowercase(name);
    for (const MeshFormatRow& row : meshFormats()) {
        if (wanted == row.name) {
            format = row.format;
            return true;
        }
    }
    return false;
}

const MeshFormatRow& meshFormatRow(MeshFormat format) {
    for (const MeshFormatRow& row : meshFormats()) {
        if (row.format == format) return row;
    }
    return meshFormats().front();
}

std::string meshFormatNameList() {
    std::string list;
    for (const MeshFormatRow& row : meshFormats()) {
        if (!list.empty()) list += ", ";
        list += row.name;
    }
    return list;
}

}  // namespace stlmesh
