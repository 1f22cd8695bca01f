// Colour in binary STL attribute bytes, in both conventions: what is read,
// that nothing else changes, and that the binary writer and the sample keep it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "ModelComparison.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::FacetColor;
using stlmesh::StlColorConvention;
using stlmesh::StlModel;

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Facet k starts at x = k, so no two facets are alike and a lost or misplaced one shows. A float
// holds these integers exactly up to 2^24, well above the largest count used here.
std::vector<Facet> numberedFacets(uint32_t count) {
    std::vector<Facet> facets;
    for (uint32_t k = 0; k < count; ++k) {
        const float x = float(k);
        facets.push_back({{0, 0, 1}, {{x, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}}});
    }
    return facets;
}

// The records' attribute bytes replaced, record k by attributes[k].
std::string withAttributes(std::string bytes, const std::vector<uint16_t>& attributes) {
    // A binary STL has an 80-byte header and a 4-byte count, then 50-byte records whose last two
    // bytes are the attribute, low byte first. Record 2 has its attribute at 84 + 100 + 48 = 232.
    // The indexing is unchecked, so there must be no more attributes than records.
    for (size_t k = 0; k < attributes.size(); ++k) {
        bytes[84 + 50 * k + 48] = char(attributes[k] & 0xFF);
        bytes[84 + 50 * k + 49] = char(attributes[k] >> 8);
    }
    return bytes;
}

std::string materialiseHeader(const FacetColor& object) {
    std::string header = "part COLOR=";
    // The four channels follow "COLOR=" as raw bytes, not as digits.
    header += {char(object.r), char(object.g), char(object.b), char(object.a)};
    return header;
}

// Stands in the expected arrays for a facet without a colour.
const FacetColor none{};
const FacetColor red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

struct ColorCase {
    const char* name;
    std::string header;
    std::vector<uint16_t> attributes;
    StlColorConvention convention;
    std::vector<FacetColor> expected;  // empty: no colour array at all
};

std::vector<ColorCase> colorCases() {
    const FacetColor object{10, 20, 30, 200};
    // In the SolidView cases a set top bit marks a colour, with red in bits 10 to 14, green in 5
    // to 9 and blue in 0 to 4; 0x7FFF lacks that bit and gives none. Materialise swaps red and
    // blue, so 31 is red, and a set top bit means the object's colour from the header. Five bits
    // widen to eight by repeating the top ones: 16 becomes 128 + 4 = 132.
    return {
        {"solidview",
         "part",
         {0x8000 | 31 << 10, 0x8000 | 31 << 5, 0x8000 | 31},
         StlColorConvention::solidView,
         {red, green, blue}},
        {"solidview on some facets",
         "part",
         {0x8000 | 31 << 10, 0x7FFF, 0x8000 | 16 << 5},
         StlColorConvention::solidView,
         {red, none, FacetColor{0, 132, 0, 255}}},
        {"materialise",
         materialiseHeader(object),
         {31, 0x8000, 31 << 10},
         StlColorConvention::materialise,
         {red, object, blue}},
        {"no colour", "part", {0, 0x7FFF, 0x1234}, StlColorConvention::none, {}},
    };
}

std::string colorFile(const ColorCase& c) {
    const std::vector<Facet> facets = numberedFacets(uint32_t(c.attributes.size()));
    return withAttributes(StlEncoder::binary(facets, uint32_t(facets.size()), 0, c.header),
                          c.attributes);
}

TEST(FacetColor, BothConventionsReadIntoOneColourPerFacetAndChangeNothingElse) {
    for (const ColorCase& c : colorCases()) {
        SCOPED_TRACE(c.name);
        StlModel colored, plain;
        ASSERT_TRUE(colored.read(fixtures::writeFile("colored.stl", colorFile(c)).c_str()));
        EXPECT_EQ(colored.fileFacts().colors.convention, c.convention);
        EXPECT_TRUE(colored.facetColors() == c.expected);
        // Zero capacity asks for more than an empty array: a file without colour must not keep
        // memory for one.
        if (c.expected.empty()) {
            EXPECT_EQ(colored.facetColors().capacity(), 0u);
        }
        const std::vector<Facet> facets = numberedFacets(uint32_t(c.attributes.size()));
        ASSERT_TRUE(
            plain.read(fixtures::writeFile("plain.stl", StlEncoder::binary(facets)).c_str()));
        // The plain file has the same facets without the case's header and attributes, so a
        // difference here would come from the colour handling.
        EXPECT_EQ(ModelComparison::firstDifference(colored, plain), "");
    }
    StlModel ascii;
    ASSERT_TRUE(
        ascii.read(fixtures::writeFile("text.stl", StlEncoder::ascii(numberedFacets(3))).c_str()));
    EXPECT_EQ(ascii.fileFacts().colors.convention, StlColorConvention::none);
    EXPECT_TRUE(ascii.facetColors().empty());
}

// The records written back carry the attribute bytes the file had, the
// header its object colour.
TEST(FacetColor, TheBinaryWriterKeepsTheColoursInTheirConvention) {
    for (const ColorCase& c : colorCases()) {
        SCOPED_TRACE(c.name);
        StlModel model;
        ASSERT_TRUE(model.read(fixtures::writeFile("in.stl", colorFile(c)).c_str()));
        const std::string out = fixtures::writeFile("out.stl", "");
        ASSERT_TRUE(model.saveBinary(out.c_str(), nullptr));
        const std::string written = fileText(out);
        for (size_t k = 0; k < c.attributes.size(); ++k) {
            // The casts to uint8_t come first because char may be signed: a byte of 0x80 would
            // otherwise extend its sign over the other half of the word.
            const uint16_t attribute = uint16_t(uint8_t(written[84 + 50 * k + 48]) |
                                                uint8_t(written[84 + 50 * k + 49]) << 8);
            // A facet without a colour is written with its convention's word for that, not with
            // its old bytes: 0x7FFF under SolidView and 0x1234 without a convention both come back
            // as 0. The empty check must stay first, as it guards the indexing of expected.
            const uint16_t expected =
                c.expected.empty() || c.expected[k] == none
                    ? (c.convention == StlColorConvention::materialise ? 0x8000 : 0)
                    : c.attributes[k];
            EXPECT_EQ(attribute, expected) << "record " << k;
        }
        StlModel again;
        // Reading the output again shows that header and attributes still agree on the convention,
        // which the attribute words alone cannot show.
        ASSERT_TRUE(again.read(out.c_str()));
        EXPECT_EQ(again.fileFacts().colors.convention, c.convention);
        EXPECT_TRUE(again.facetColors() == model.facetColors());
        if (c.convention == StlColorConvention::materialise) {
            EXPECT_TRUE(again.fileFacts().colors.objectColor ==
                        model.fileFacts().colors.objectColor);
        }
    }
}

TEST(FacetColor, SamplesAndChunkedReadsKeepEachRecordsColour) {
    // Record k is coloured with k's low five bits as blue.
    std::vector<uint16_t> attributes;
    for (uint16_t k = 0; k < 10; ++k) attributes.push_back(uint16_t(0x8000 | k));
    const std::vector<Facet> facets = numberedFacets(10);
    const std::string path =
        fixtures::writeFile("sampled.stl", withAttributes(StlEncoder::binary(facets), attributes));
    StlModel sample;
    double spread = 0.0;
    // Four of ten records are taken evenly: i * 10 / 4 rounded down gives 0, 2, 5 and 7, and the
    // blue values below identify them.
    ASSERT_TRUE(sample.readSample(path.c_str(), 4, spread));
    std::vector<uint8_t> blues;
    for (const FacetColor& color : sample.facetColors()) blues.push_back(color.b);
    // The same widening as the reader's, so record 5 is expected as 40 + 1 = 41.
    const auto widened = [](uint8_t five) { return uint8_t(five << 3 | five >> 2); };
    EXPECT_EQ(blues, (std::vector<uint8_t>{widened(0), widened(2), widened(5), widened(7)}));

    // Read in chunks, colour only on a few late records: the array covers
    // every facet, each colour in its place.
    const uint32_t count = 1100000;
    std::string bytes = StlEncoder::binary(numberedFacets(count));
    std::vector<uint32_t> colored = {1000001, 1099999};
    // Only the high byte is set: 0x80 is the top bit and 0x7C the five red bits, which is full red
    // under SolidView.
    for (uint32_t k : colored) bytes[84 + 50 * size_t(k) + 49] = char(0x80 | 0x7C);
    StlModel chunked;
    ASSERT_TRUE(chunked.read(fixtures::writeFile("chunked.stl", bytes).c_str()));
    // Fatal, because the loop below indexes the array up to count.
    ASSERT_EQ(chunked.facetColors().size(), size_t(count));
    for (uint32_t k = 0; k < count; ++k) {
        const bool expected = k == colored[0] || k == colored[1];
        // Catches both a missing red and a red in the wrong place. Stopping at the first mismatch
        // keeps a failure from printing up to 1100000 messages.
        if ((chunked.facetColors()[k] == red) != expected) {
            ADD_FAILURE() << "facet " << k;
            break;
        }
    }
}

}  // namespace
