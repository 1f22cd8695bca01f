/*
 * Writes STL bytes into strings, with writeFile as the one step that reaches the disk. Binary
 * output goes from records through floats down to appendLittleEndian, so the host's byte order
 * does not matter. Plain ASCII has one fixed layout, while the odd text is built by OddWriter,
 * which keeps the text, the line end and one random generator that its methods share. Adding or
 * moving a draw therefore changes what follows for the same seed.
 */
#include "StlEncoder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

using stlmesh::Float3;

// Takes the low byte first: 0x01020304 over 4 bytes gives 04 03 02 01, and 7 over 2 gives 07 00.
// byteCount may be at most 4, as a shift by 32 is undefined.
void StlEncoder::appendLittleEndian(std::string& bytes, uint32_t value, int byteCount) {
    for (int shift = 0; shift < 8 * byteCount; shift += 8) bytes += char((value >> shift) & 0xFF);
}

namespace {

void appendFloat(std::string& bytes, float value) {
    uint32_t bits;
    // Copying the bits keeps the sign of a zero, which converting the value to an integer would
    // lose.
    std::memcpy(&bits, &value, sizeof bits);
    StlEncoder::appendLittleEndian(bytes, bits, 4);
}

void appendFloat3(std::string& bytes, const Float3& v) {
    appendFloat(bytes, v.x);
    appendFloat(bytes, v.y);
    appendFloat(bytes, v.z);
}

std::string number(const char* format, float value) {
    // Room enough for %.3f of the largest float: a sign, 39 digits, a point and 3 decimals.
    // snprintf would cut a longer text short.
    char text[64];
    std::snprintf(text, sizeof text, format, double(value));
    return text;
}

std::string threeNumbers(const char* format, const Float3& v, const char* separator) {
    return number(format, v.x) + separator + number(format, v.y) + separator + number(format, v.z);
}

// Tokens that a reader must convert exactly as atof does, or that atof reads
// as something other than they seem.
const char* const kOddTokens[] = {"-0",  "0",    "+1.5", "1e5x",  "0x1p3", "inf", "-nan", "nan(7)",
                                  "1,5", "-0.0", ".5",   "1e999", "abc",   "1e",  "-",    "1.5\r"};

std::string oddNumber(std::mt19937_64& random, float value) {
    // One call in six drops the value for a token, and %.3f below rounds, so the text does not
    // give the soup back exactly.
    if (random() % 6 == 0) return kOddTokens[random() % (sizeof kOddTokens / sizeof kOddTokens[0])];
    static const char* const formats[] = {"%.9g", "%e", "%.3f", "%+.7E"};
    return number(formats[random() % 4], value);
}

// Call chooseLineEnd before the first line, or the text mixes line ends, and finish last.
class OddWriter {
public:
    explicit OddWriter(uint64_t seed) : random(seed) {}

    void facet(const Facet& triangle) {
        static const char* const facetWords[] = {"facet normal", "facet", "facet  normal ",
                                                 "\tfacet normal", "surfacet normal"};
        // The usual words are among the five drawn from, so others come in 1/8 * 4/5, about a
        // tenth of the facets.
        line(std::string(" ") + facetWords[oneIn(8) ? random() % 5 : 0] + " " +
             oddNumber(random, triangle.normal.x) + blanks() +
             oddNumber(random, triangle.normal.y) + " " + oddNumber(random, triangle.normal.z));
        if (!oneIn(10)) line("  outer loop");
        const int corners = oneIn(8) ? int(random() % 5) + 1 : 3;
        // Surplus corners go round the triangle again: five give 0, 1, 2, 0, 1.
        for (int k = 0; k < corners; ++k) vertex(triangle.corners[k % 3]);
        if (!oneIn(10)) line("  endloop");
        if (oneIn(12)) return;  // the next facet's lines become this one's
        line(oneIn(20) ? "ENDFACET" : " endfacet");
        if (oneIn(15)) vertex(triangle.corners[0]);  // outside a facet: skipped
    }

    std::string finish() {
        if (!oneIn(3)) line("endsolid odd");
        // Takes off one whole line end, both bytes of a CR LF; the size test keeps the subtraction
        // from wrapping below zero.
        if (oneIn(2) && text.size() > 2) text.erase(text.size() - lineEnd.size());
        return text;
    }

    void line(const std::string& content) { text += content + lineEnd; }

    void chooseLineEnd() { lineEnd = oneIn(3) ? "\r\n" : "\n"; }

private:
    bool oneIn(unsigned n) { return random() % n == 0; }

    std::string blanks() { return oneIn(5) ? "   " : " "; }

    void vertex(const Float3& corner) {
        const char* separator = oneIn(30) ? "\t" : " ";
        std::string content = (oneIn(15) ? "\tvertex" : "    vertex") + std::string(separator);
        content += oddNumber(random, corner.x) + separator + oddNumber(random, corner.y);
        // This draw and the next are separate, so a line may lose its third number and still gain
        // two, ending up with four.
        if (!oneIn(20)) content += separator + oddNumber(random, corner.z);
        if (oneIn(20)) content += " 4 5";
        if (oneIn(30)) content = "VERTEX 1 2 3";
        line(content + (oneIn(10) ? "  " : ""));
    }

    std::mt19937_64 random;
    std::string lineEnd = "\n";
    std::string text;
};

}  // namespace

const char* const StlEncoder::defaultBinaryHeader = "binary STL written by the test generator";

std::string StlEncoder::binary(const std::vector<Facet>& soup) {
    return binary(soup, uint32_t(soup.size()));
}

std::string StlEncoder::binary(const std::vector<Facet>& soup, uint32_t claimedCount,
                               uint16_t attribute, const std::string& headerText) {
    std::string bytes = headerText.substr(0, 80);
    bytes.resize(80, '\0');
    appendLittleEndian(bytes, claimedCount, 4);
    // A record is twelve 4-byte floats and a 2-byte attribute, 50 bytes. The loop follows the
    // soup, not claimedCount.
    bytes.reserve(84 + 50 * soup.size());
    for (const Facet& triangle : soup) {
        appendFloat3(bytes, triangle.normal);
        for (const Float3& corner : triangle.corners) appendFloat3(bytes, corner);
        appendLittleEndian(bytes, attribute, 2);
    }
    return bytes;
}

// numberFormat goes to printf as it is, so it must hold one conversion, for a double.
std::string StlEncoder::ascii(const std::vector<Facet>& soup, const char* numberFormat,
                              const char* lineEnd) {
    const std::string end = lineEnd;
    std::string text = "solid generated" + end;
    for (const Facet& triangle : soup) {
        text += "  facet normal " + threeNumbers(numberFormat, triangle.normal, " ") + end;
        text += "    outer loop" + end;
        for (const Float3& corner : triangle.corners) {
            text += "      vertex " + threeNumbers(numberFormat, corner, " ") + end;
        }
        text += "    endloop" + end + "  endfacet" + end;
    }
    return text + "endsolid generated" + end;
}

std::string StlEncoder::oddAscii(const std::vector<Facet>& soup, uint64_t seed) {
    OddWriter writer(seed);
    writer.chooseLineEnd();
    writer.line("solid odd facets and vertex words in the name");
    for (const Facet& triangle : soup) writer.facet(triangle);
    return writer.finish();
}

void StlEncoder::writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so a failed late write shows in the stream's state
    // only after this; a failed open shows there too.
    file.close();
    // A fixture that silently failed to land would make every figure and
    // check after it about a missing file.
    if (!file) throw std::runtime_error("could not write " + path);
}
