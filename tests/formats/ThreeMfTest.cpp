/*
 * Tests reading and writing 3MF, a zip package that holds an XML model. The helpers build such a
 * package in memory: storedZip lays out the archive, package puts the model text beside the two
 * parts that describe it, and the tests write the bytes to a file for readMeshFile. They check
 * placed objects and units, errors for broken packages with the earlier mesh kept, and a
 * write-and-read trip in two length units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshFileWriter.h>
#include <stlmesh/StlModel.h>

#include "CubeFixture.h"
#include "MeshGenerator.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::LengthUnit;
using stlmesh::MeshFormat;
using stlmesh::readMeshFile;
using stlmesh::StlModel;
using stlmesh::writeMeshFile;

namespace {

// Bitwise CRC-32, the checksum zip stores for an entry: start with all ones, feed the bytes low
// bit first, invert at the end. Empty data gives 0.
uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast stops a negative char from sign-extending into the upper 24 bits.
        crc ^= uint8_t(c);
        // 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero otherwise, so the
        // polynomial is applied only for a 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendLittleEndian(std::string& bytes, uint64_t value, int count) {
    // Low byte first, so 20 in two bytes is 14 00 in hex. Bits beyond count bytes are dropped, and
    // count must not exceed 8.
    for (int i = 0; i < count; ++i) bytes += char((value >> (8 * i)) & 0xFFu);
}

struct ZipEntry {
    std::string name;
    std::string data;
    uint64_t claimedSize = UINT64_MAX;  // the inflated size the directory claims
};

// A zip archive of stored (uncompressed) entries, as small as the format
// allows; a claimed size other than the data's makes the directory lie.
std::string storedZip(const std::vector<ZipEntry>& entries) {
    std::string archive, directory;
    for (const ZipEntry& e : entries) {
        // Taken before the local header is appended, because the directory must point at that
        // header: 0 for the first entry, then 30 bytes plus name and data further on.
        const uint64_t offset = archive.size();
        const uint32_t crc = crc32Of(e.data);
        const uint64_t claimed = e.claimedSize == UINT64_MAX ? e.data.size() : e.claimedSize;
        archive += "PK\x03\x04";
        appendLittleEndian(archive, 20, 2);
        appendLittleEndian(archive, 0, 4);  // flags, stored
        appendLittleEndian(archive, 0, 4);  // time, date
        appendLittleEndian(archive, crc, 4);
        appendLittleEndian(archive, e.data.size(), 4);
        // For stored data this equals the size before it; a false claim goes here and into the
        // directory record alike, while the other size stays true to the bytes present.
        appendLittleEndian(archive, claimed, 4);
        appendLittleEndian(archive, e.name.size(), 2);
        appendLittleEndian(archive, 0, 2);
        archive += e.name + e.data;
        directory += "PK\x01\x02";
        appendLittleEndian(directory, 20, 2);
        appendLittleEndian(directory, 20, 2);
        appendLittleEndian(directory, 0, 4);
        appendLittleEndian(directory, 0, 4);
        appendLittleEndian(directory, crc, 4);
        appendLittleEndian(directory, e.data.size(), 4);
        appendLittleEndian(directory, claimed, 4);
        appendLittleEndian(directory, e.name.size(), 2);
        appendLittleEndian(directory, 0, 6);  // extra, comment, disk
        appendLittleEndian(directory, 0, 6);  // attributes
        appendLittleEndian(directory, offset, 4);
        directory += e.name;
    }
    // Taken before the directory is appended, as the end record must give where it starts.
    const uint64_t directoryStart = archive.size();
    archive += directory + "PK\x05\x06";
    appendLittleEndian(archive, 0, 4);
    appendLittleEndian(archive, entries.size(), 2);
    appendLittleEndian(archive, entries.size(), 2);
    appendLittleEndian(archive, directory.size(), 4);
    appendLittleEndian(archive, directoryStart, 4);
    appendLittleEndian(archive, 0, 2);
    return archive;
}

// These 318 bytes count towards the inflated size that the bomb.3mf case expects, so a change of
// length here changes that number.
const char* const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>";
// The target has to match the model's entry name in package().
const char* const kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";

std::string package(const std::string& model) {
    return storedZip({{"[Content_Types].xml", kContentTypes},
                      {"_rels/.rels", kRelationships},
                      {"3D/3dmodel.model", model}});
}

std::string triangleObject(int id) {
    return "<object id=\"" + std::to_string(id) +
           "\" type=\"model\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/>"
           "<vertex x=\"1\" y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertices>"
           "<triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/></triangles></mesh></object>";
}

// Two objects, each placed by its build item; in centimetres.
std::string twoObjectsModel() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<model unit=\"centimeter\" xml:lang=\"en-US\" "
           "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"><resources>" +
           triangleObject(1) + triangleObject(2) +
           "</resources><build><item objectid=\"1\"/>"
           "<item objectid=\"2\" transform=\"2 0 0 0 2 0 0 0 2 10 0 5\"/></build></model>";
}

// Both triangles, the second scaled by 2 and moved by (10, 0, 5), all in
// millimetres (x10).
TEST(ThreeMfRead, BuildItemsWithTransformsInMillimetres) {
    StlModel model;
    ASSERT_TRUE(
        readMeshFile(model, fixtures::writeFile("two.3mf", package(twoObjectsModel())).c_str()))
        << model.getErrorMessage();
    ASSERT_EQ(model.triangleCount(), 2u);
    // The last three numbers of a transform are the translation, so the second item takes corner
    // (1, 0, 0) to 2 * 1 + 10 = 12 in x and 5 in z, in centimetres: (120, 0, 50) here. Triangles
    // must come in build order.
    const float expected[2][3][3] = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
                                     {{100, 0, 50}, {120, 0, 50}, {100, 20, 50}}};
    for (uint32_t t = 0; t < 2; ++t) {
        for (int c = 0; c < 3; ++c) {
            const float* p = model.vertexData() + 3 * size_t(model.indexData()[3 * t + c]);
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p[i], expected[t][c][i]) << t << c << i;
        }
    }
    EXPECT_FALSE(model.fileFacts().ascii);
    // The unit read is the file's, for info to report.
    EXPECT_EQ(model.fileFacts().format, "3mf");
    EXPECT_EQ(model.fileFacts().unit, "centimeter");
}

// Not a zip, a zip that claims to inflate far beyond its size, XML that is
// not well formed: each a clear error, the previous mesh kept.
TEST(ThreeMfRead, BadPackagesAreClearErrors) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string messageStart;
    };
    // bomb.3mf holds 8 bytes of model but claims 3 * 2^30 = 3221225472; with the 318 of the
    // content types that makes 3221225790. cut.3mf ends inside its first entry, which takes 30 +
    // 19 + 318 = 367 bytes, so the end record is gone. broken-xml.3mf is a complete zip, so its
    // error has to come from the XML.
    const std::vector<Case> cases = {
        {"text.3mf", "solid not a zip\n",
         "Malformed 3MF file: not a zip archive (no end of central directory)"},
        {"bomb.3mf",
         storedZip({{"[Content_Types].xml", kContentTypes},
                    {"3D/3dmodel.model", "<model/>", uint64_t(3) << 30}}),
         "Malformed 3MF file: it would inflate to 3221225790 bytes"},
        {"broken-xml.3mf", package("<model unit=\"millimeter\"><resources><object"),
         "Malformed 3MF file: "},
        {"cut.3mf", package(twoObjectsModel()).substr(0, 300),
         "Malformed 3MF file: not a zip archive"},
    };
    StlModel model;
    ASSERT_TRUE(
        readMeshFile(model, fixtures::writeFile("before.3mf", package(twoObjectsModel())).c_str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixtures::writeFile(c.name, c.bytes);
        EXPECT_FALSE(readMeshFile(model, path.c_str()));
        // rfind from position 0 matches only at the start, so whatever follows messageStart is not
        // checked.
        EXPECT_EQ(model.getErrorMessage().rfind(c.messageStart, 0), 0u) << model.getErrorMessage();
        EXPECT_EQ(model.triangleCount(), 2u);
    }
}

// STL -> 3MF -> read back: every corner where it was, to the six decimals
// lib3mf writes; the declared unit scales the read to millimetres.
TEST(ThreeMfRead, WrittenFilesReadBackToTheirPrecision) {
    StlModel source;
    ASSERT_TRUE(source.read(
        fixtures::writeFile("torus.stl", StlEncoder::binary(MeshGenerator::torus(12, 9))).c_str()));
    for (const LengthUnit unit : {LengthUnit::millimeter, LengthUnit::inch}) {
        // The source's numbers are taken to be in the declared unit: 1 written as an inch reads
        // back as 25.4.
        const double scale = unit == LengthUnit::inch ? 25.4 : 1.0;
        const std::string path =
            fixtures::writeFile(unit == LengthUnit::inch ? "in.3mf" : "mm.3mf", "");
        std::string message;
        stlmesh::MeshWriteOptions options;
        options.format = MeshFormat::threeMf;
        options.unit = unit;
        ASSERT_TRUE(writeMeshFile(source, path, options, message)) << message;
        StlModel back;
        ASSERT_TRUE(readMeshFile(back, path.c_str())) << back.getErrorMessage();
        ASSERT_EQ(back.triangleCount(), source.triangleCount());
        // Compared corner by corner through the indices, so vertices may be numbered differently,
        // but triangles and their corners must keep their order.
        for (uint32_t q = 0; q < source.indexCount(); ++q) {
            const float* a = source.vertexData() + 3 * size_t(source.indexData()[q]);
            const float* b = back.vertexData() + 3 * size_t(back.indexData()[q]);
            for (int i = 0; i < 3; ++i) {
                // Six decimals round by at most 5e-7, and the relative part leaves room for float
                // rounding. Both are in the file's unit, so the scale multiplies them: a
                // coordinate of 2 may be off by 2.5e-6 for millimetres and 6.35e-5 for inches.
                EXPECT_NEAR(b[i], a[i] * scale, (5e-7 + 1e-6 * std::fabs(a[i])) * scale) << q;
            }
        }
    }
}

}  // namespace
