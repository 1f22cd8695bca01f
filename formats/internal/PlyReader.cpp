/*
 * Reads a PLY file in two stages: the header is parsed as text into a list of elements and their
 * properties, and that list then drives the reading of the body. PlyValues hands out the body's
 * values one by one as doubles, whatever the encoding, and PlyBodyReader sorts them into points,
 * normals and polygons. The body has no markers between values, so each declared value has to be
 * read in header order, even where it is not used. Faces can only name vertices read before them,
 * so the vertex element has to come first.
 */
#include "PlyReader.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "SoupBuilder.h"
#include "TextScanner.h"

namespace stlmesh {

namespace {

enum class PlyType { int8, uint8, int16, uint16, int32, uint32, float32, float64 };

struct PlyTypeName {
    const char* name;
    PlyType type;
};

// Both the classic and the sized names.
const PlyTypeName kTypeNames[] = {
    {"char", PlyType::int8},       {"int8", PlyType::int8},       {"uchar", PlyType::uint8},
    {"uint8", PlyType::uint8},     {"short", PlyType::int16},     {"int16", PlyType::int16},
    {"ushort", PlyType::uint16},   {"uint16", PlyType::uint16},   {"int", PlyType::int32},
    {"int32", PlyType::int32},     {"uint", PlyType::uint32},     {"uint32", PlyType::uint32},
    {"float", PlyType::float32},   {"float32", PlyType::float32}, {"double", PlyType::float64},
    {"float64", PlyType::float64},
};

// Gives the width of a value in a binary body; text values are split at tokens and do not need it.
size_t byteSize(PlyType type) {
    switch (type) {
        case PlyType::int8:
        case PlyType::uint8:
            return 1;
        case PlyType::int16:
        case PlyType::uint16:
            return 2;
        case PlyType::int32:
        case PlyType::uint32:
        case PlyType::float32:
            return 4;
        case PlyType::float64:
            return 8;
    }
    return 1;
}

bool typeNamed(std::string_view name, PlyType& type) {
    for (const PlyTypeName& row : kTypeNames) {
        if (name == row.name) {
            type = row.type;
            return true;
        }
    }
    return false;
}

// For a list, type is the type of the items and countType that of the length in front of them. A
// scalar leaves countType unused.
struct PlyProperty {
    std::string name;
    PlyType type = PlyType::float32;
    bool list = false;
    PlyType countType = PlyType::uint8;
};

// The order of properties is the order of the values within each of the element's count records.
struct PlyElement {
    std::string name;
    uint64_t count = 0;
    std::vector<PlyProperty> properties;
};

enum class PlyEncoding { ascii, littleEndian, bigEndian };

struct PlyHeader {
    PlyEncoding encoding = PlyEncoding::ascii;
    std::vector<PlyElement> elements;
    // Offset in the file of the first byte after the end_header line.
    size_t bodyStart = 0;
};

// Parses what follows the word "property". "float x" gives a scalar; "list uchar int
// vertex_indices" gives a list with countType uint8 and type int32. After the list branch token
// holds the item type, so the last check serves both forms. The element changes only when the line
// is understood.
bool parsePropertyLine(std::string_view rest, PlyElement& element) {
    PlyProperty property;
    std::string_view token, name;
    if (!nextToken(rest, token)) return false;
    if (token == "list") {
        property.list = true;
        if (!nextToken(rest, token) || !typeNamed(token, property.countType)) return false;
        if (!nextToken(rest, token)) return false;
    }
    if (!typeNamed(token, property.type) || !nextToken(rest, name)) return false;
    property.name = std::string(name);
    element.properties.push_back(property);
    return true;
}

bool parseHeader(std::string_view text, PlyHeader& header, std::string& problem) {
    TextScanner lines(text);
    std::string_view line, keyword, token;
    if (!lines.nextLine(line) || line != "ply") {
        problem = "the first line is not \"ply\"";
        return false;
    }
    bool haveFormat = false;
    while (lines.nextLine(line)) {
        // nextToken eats its way through line, so this copy keeps the full extent, which
        // end_header needs to find the start of the body.
        const std::string_view whole = line;
        if (!nextToken(line, keyword) || keyword == "comment" || keyword == "obj_info") continue;
        bool good = true;
        if (keyword == "format") {
            good = nextToken(line, token);
            haveFormat = good;
            // Only the encoding is looked at; the version after it is not checked.
            if (token == "ascii")
                header.encoding = PlyEncoding::ascii;
            else if (token == "binary_little_endian")
                header.encoding = PlyEncoding::littleEndian;
            else if (token == "binary_big_endian")
                header.encoding = PlyEncoding::bigEndian;
            else
                good = false;
        } else if (keyword == "element") {
            PlyElement element;
            int64_t count = 0;
            std::string_view name;
            good = nextToken(line, name) && nextToken(line, token) &&
                   parseIntegerToken(token, count) && count >= 0;
            element.name = std::string(name);
            element.count = uint64_t(count);
            // A bad line appends its element too, but good is then false and the whole header is
            // refused below.
            header.elements.push_back(element);
        } else if (keyword == "property") {
            // A property belongs to the latest element line, so one that comes before any element
            // is refused.
            good = !header.elements.empty() && parsePropertyLine(line, header.elements.back());
        } else if (keyword == "end_header") {
            // whole is a view into text, so the pointer difference is the offset just past the
            // keyword line. If that is 200, the body starts at 201 after LF and at 202 after CRLF.
            header.bodyStart = size_t(whole.data() + whole.size() - text.data());
            // The line's ending (LF or CRLF) belongs to the header.
            if (header.bodyStart < text.size() && text[header.bodyStart] == '\r')
                ++header.bodyStart;
            // Just one line feed is skipped and no further white space, because in a binary body
            // the next byte is already data, even if it has the value of a blank.
            if (header.bodyStart < text.size()) ++header.bodyStart;
            // The format is checked here rather than at the first line, so the format line may
            // stand anywhere in the header.
            if (!haveFormat) problem = "no format line";
            return haveFormat;
        } else {
            good = false;
        }
        if (!good) {
            problem = "header line " + std::to_string(lines.lineNumber()) + " is not understood";
            return false;
        }
    }
    problem = "no end_header line";
    return false;
}

// The values of the body, one at a time, in the file's encoding.
class PlyValues {
public:
    PlyValues(std::string_view body, PlyEncoding fileEncoding)
        : rest(body), encoding(fileEncoding) {}

    // False at the end of the data or on a value that does not parse.
    bool read(PlyType type, double& value) {
        return encoding == PlyEncoding::ascii ? readText(type, value) : readBinary(type, value);
    }

private:
    bool readText(PlyType type, double& value) {
        std::string_view token;
        if (!nextToken(rest, token)) return false;
        // A float is parsed as one straight away: going through a double and narrowing it would
        // round twice and could end on a neighbouring float.
        if (type == PlyType::float32) {
            float single = 0;
            if (!parseFloatToken(token, single)) return false;
            value = single;
            return true;
        }
        if (type == PlyType::float64) return parseDoubleToken(token, value);
        int64_t integer = 0;
        if (!parseIntegerToken(token, integer)) return false;
        value = double(integer);
        return true;
    }

    bool readBinary(PlyType type, double& value) {
        const size_t size = byteSize(type);
        if (rest.size() < size) return false;
        unsigned char bytes[8];
        // Stores the value lowest byte first for either encoding: in a big-endian file byte 0 of a
        // four-byte value comes from position 3.
        for (size_t i = 0; i < size; ++i) {
            bytes[i] =
                (unsigned char)rest[encoding == PlyEncoding::littleEndian ? i : size - 1 - i];
        }
        rest.remove_prefix(size);
        value = decode(type, bytes);
        return true;
    }

    static double decode(PlyType type, const unsigned char* bytes) {
        uint64_t bits = 0;
        // Starts at the highest byte and shifts down to the lowest, so bytes 01 02 give 0x0201, or
        // 513. Shifting makes the result independent of the byte order of the machine.
        for (size_t i = byteSize(type); i-- > 0;) bits = bits << 8 | bytes[i];
        // The cast to the exact width brings back the sign: the byte 0xFF is -1 as int8 and 255 as
        // uint8.
        switch (type) {
            case PlyType::int8:
                return double(int8_t(bits));
            case PlyType::uint8:
                return double(uint8_t(bits));
            case PlyType::int16:
                return double(int16_t(bits));
            case PlyType::uint16:
                return double(uint16_t(bits));
            case PlyType::int32:
                return double(int32_t(bits));
            case PlyType::uint32:
                return double(uint32_t(bits));
            case PlyType::float32: {
                // Narrowed to 32 bits first, so that the four bytes copied are the right ones on
                // any machine; memcpy then keeps the bit pattern, where a cast would convert the
                // number.
                const uint32_t single = uint32_t(bits);
                float f;
                std::memcpy(&f, &single, 4);
                return f;
            }
            case PlyType::float64: {
                double d;
                std::memcpy(&d, &bits, 8);
                return d;
            }
        }
        return 0;
    }

    std::string_view rest;
    PlyEncoding encoding;
};

// Where the vertex element keeps what the mesh needs; -1 for absent.
struct VertexLayout {
    int position[3] = {-1, -1, -1};
    int normal[3] = {-1, -1, -1};

    // A normal with a component missing counts as no normal at all.
    bool hasNormals() const { return normal[0] >= 0 && normal[1] >= 0 && normal[2] >= 0; }
};

// The positions found here index the scalars of a record. If a name occurs twice the later
// property wins; lists are passed over even when their name matches.
VertexLayout vertexLayoutOf(const PlyElement& element) {
    static const char* const kNames[6] = {"x", "y", "z", "nx", "ny", "nz"};
    VertexLayout layout;
    for (size_t p = 0; p < element.properties.size(); ++p) {
        const PlyProperty& property = element.properties[p];
        for (int k = 0; k < 6; ++k) {
            if (property.list || property.name != kNames[k]) continue;
            (k < 3 ? layout.position[k] : layout.normal[k - 3]) = int(p);
        }
    }
    return layout;
}

// Returns the position of the first matching list, or -1 when the element has none.
int faceListOf(const PlyElement& element) {
    for (size_t p = 0; p < element.properties.size(); ++p) {
        const PlyProperty& property = element.properties[p];
        if (property.list && (property.name == "vertex_indices" || property.name == "vertex_index"))
            return int(p);
    }
    return -1;
}

// Takes the elements one after the other in header order. verticesRead and vertexNormals outlive a
// single element: the vertex element sets them, and later faces use vertexNormals to choose
// between the file's normals and computed ones.
class PlyBodyReader {
public:
    PlyBodyReader(TriangleSoup& target, PlyValues& bodyValues)
        : soup(target), values(bodyValues), builder(target) {}

    bool readElement(const PlyElement& element, std::string& problem);

private:
    bool readRecord(const PlyElement& element, std::string& problem);
    bool readProperty(const PlyProperty& property, bool keepList);
    bool addFace(uint64_t number, std::string& problem);

    TriangleSoup& soup;
    PlyValues& values;
    SoupBuilder builder;
    // Values of the record being read; both lists are emptied before each record and keep their
    // memory.
    std::vector<double> scalars;
    std::vector<double> list;
    std::vector<uint32_t> face;
    bool verticesRead = false;
    bool vertexNormals = false;
};

// Turns the list kept from the current record into one polygon. All indices are checked before the
// builder sees them, so a refused face adds no triangles.
bool PlyBodyReader::addFace(uint64_t number, std::string& problem) {
    face.clear();
    for (const double index : list) {
        if (!(index >= 0 && index < double(soup.points.size()))) {
            problem = "face " + std::to_string(number) + " names vertex " +
                      std::to_string(int64_t(index)) + " of " + std::to_string(soup.points.size());
            return false;
        }
        face.push_back(uint32_t(index));
    }
    if (face.size() < 3) {
        problem = "face " + std::to_string(number) + " has fewer than three corners";
        return false;
    }
    // Vertex normals are stored one per point, so the same indices serve for both.
    builder.addPolygon(face.data(), vertexNormals ? face.data() : nullptr, face.size());
    return true;
}

// A scalar goes to scalars; a list's items to list when it is the one kept.
bool PlyBodyReader::readProperty(const PlyProperty& property, bool keepList) {
    double value = 0;
    if (!property.list) {
        if (!values.read(property.type, value)) return false;
        scalars.push_back(value);
        return true;
    }
    // A list takes a place too, so that scalars[p] is the value of property p. With x, y, a list
    // and z, the z is found at 3.
    scalars.push_back(0);
    double count = 0;
    // The upper bound is the largest uint32 value. The check also turns away negative lengths and
    // NaN, which a signed or floating count type can produce, before the cast to uint64_t.
    if (!values.read(property.countType, count) || !(count >= 0 && count <= 4294967295.0))
        return false;
    // Unwanted items are still read, since the next property starts right after them. Memory grows
    // only with items really present, not with the stated count.
    for (uint64_t i = 0; i < uint64_t(count); ++i) {
        if (!values.read(property.type, value)) return false;
        if (keepList) list.push_back(value);
    }
    return true;
}

bool PlyBodyReader::readElement(const PlyElement& element, std::string& problem) {
    // An element without properties has no bytes: nothing to read, however
    // large its count.
    if (element.properties.empty()) return true;
    const bool isVertex = element.name == "vertex", isFace = element.name == "face";
    const VertexLayout layout = vertexLayoutOf(element);
    if (isVertex && (layout.position[0] < 0 || layout.position[1] < 0 || layout.position[2] < 0)) {
        problem = "the vertex element has no x, y and z";
        return false;
    }
    // Faces count through soup.points as one run and vertexNormals holds for all of it, so only
    // one vertex element can be taken.
    if (isVertex && verticesRead) {
        problem = "a second vertex element";
        return false;
    }
    if (isVertex) {
        verticesRead = true;
        vertexNormals = layout.hasNormals();
    }
    // With -1 no property position matches in the loop below, so no list is kept and the records
    // are merely read past.
    const int faceList = isFace ? faceListOf(element) : -1;
    for (uint64_t n = 0; n < element.count; ++n) {
        scalars.clear();
        list.clear();
        for (size_t p = 0; p < element.properties.size(); ++p) {
            if (!readProperty(element.properties[p], int(p) == faceList)) {
                problem =
                    "the data ends or does not parse in " + element.name + " " + std::to_string(n);
                return false;
            }
        }
        // Each record is used as soon as it is complete, so no body data is held beyond the
        // current one.
        if (isVertex) {
            soup.points.push_back(Float3{float(scalars[size_t(layout.position[0])]),
                                         float(scalars[size_t(layout.position[1])]),
                                         float(scalars[size_t(layout.position[2])])});
            if (layout.hasNormals()) {
                soup.normals.push_back(Float3{float(scalars[size_t(layout.normal[0])]),
                                              float(scalars[size_t(layout.normal[1])]),
                                              float(scalars[size_t(layout.normal[2])])});
            }
        } else if (faceList >= 0 && !addFace(n, problem)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The soup has to come in without points, because face indices are used unshifted as positions in
// soup.points.
bool readPlySoup(const std::string& bytes, TriangleSoup& soup, std::string& problem) {
    PlyHeader header;
    if (!parseHeader(bytes, header, problem)) {
        problem = "Malformed PLY file: " + problem;
        return false;
    }
    // bodyStart never exceeds the size of the file, so substr cannot throw; a file that ends with
    // its header gives an empty body.
    PlyValues values(std::string_view(bytes).substr(header.bodyStart), header.encoding);
    PlyBodyReader body(soup, values);
    // Whatever follows the last declared element is not looked at.
    for (const PlyElement& element : header.elements) {
        if (!body.readElement(element, problem)) {
            problem = "Malformed PLY file: " + problem;
            return false;
        }
    }
    soup.text = header.encoding == PlyEncoding::ascii;
    return true;
}

}  // namespace stlmesh
