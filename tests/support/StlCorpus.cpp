/*
 * Builds test inputs for the readers as named byte strings in memory; nothing here touches the
 * disk. StlEncoder turns generated or hand-made soups into bytes, and the odd cases come from its
 * options, from editing those bytes afterwards or from literal text. The functions share no state
 * and can be called in any order.
 */
#include "StlCorpus.h"

#include <cstdio>
#include <limits>
#include <random>

#include "MeshGenerator.h"
#include "StlEncoder.h"

// Eighteen soups, three for each of six sizes, are written in four encodings; with the torus in
// two that makes 74 files.
std::vector<CorpusFile> generatedCorpus() {
    std::vector<CorpusFile> corpus;
    const uint32_t sizes[] = {1, 2, 7, 40, 300, 2500};
    uint64_t seed = 1;
    for (uint32_t size : sizes) {
        // The seed runs on across the sizes, from 1 to 18, so repeats of one size differ and no
        // two tags are the same: the first is 1_1, the last 2500_18.
        for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
            const std::vector<Facet> soup = MeshGenerator::randomSoup(seed, size);
            const std::string tag = std::to_string(size) + "_" + std::to_string(seed);
            corpus.push_back({"binary_" + tag, StlEncoder::binary(soup)});
            corpus.push_back({"ascii_" + tag, StlEncoder::ascii(soup)});
            // %a prints hexadecimal floats, which carry a finite value exactly.
            corpus.push_back({"hex_crlf_" + tag, StlEncoder::ascii(soup, "%a", "\r\n")});
            corpus.push_back({"odd_" + tag, StlEncoder::oddAscii(soup, seed)});
        }
    }
    const std::vector<Facet> torus = MeshGenerator::torus(40, 20);
    corpus.push_back({"torus", StlEncoder::binary(torus)});
    corpus.push_back({"torus_ascii", StlEncoder::ascii(torus, "%e")});
    return corpus;
}

// Keyword lines in random order, so that facets open and close anywhere:
// without corners, without an end, "endfacet" outside a facet opening one,
// corners outside any. Wherever the reader cuts such a text between its
// threads, the facet state at the cut may be any of the possible ones.
std::string stateChurnAscii(uint64_t seed, size_t lineCount) {
    static const char* const shapes[] = {"  facet normal 0 %d 1",
                                         "    vertex %d 2 3",
                                         "    vertex 1 %d 3",
                                         "    vertex 1 2 %d",
                                         "  endfacet",
                                         "vertex %d 2",
                                         "    outer loop",
                                         "facet",
                                         "vertex facet %d 1 2",
                                         "endfacet vertex %d 5 6",
                                         "    endloop"};
    std::mt19937_64 random(seed);
    std::string text = "solid churn\n";
    char line[64];
    for (size_t i = 0; i < lineCount; ++i) {
        // The 11 is the length of shapes and must change with it. A shape without a conversion
        // ignores the number passed, which printf allows; with at most three digits put in, the
        // lines fit the buffer.
        std::snprintf(line, sizeof line, shapes[random() % 11], int(random() % 1000));
        text += line;
        text += '\n';
    }
    return text;
}

std::vector<CorpusFile> fixtureCorpus() {
    const Facet a{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
    // Shares two corners and the normal with a. The fold below has the same two corners under
    // another normal, so equal positions there do not mean equal position and normal.
    const Facet b{{0, 0, 1}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    const Facet fold{{1, 0, 0}, {{0, 0, 0}, {1, 1, 0}, {0, 0, 1}}};
    std::string truncated = StlEncoder::binary({a, b, fold});
    // Three records make 84 + 150 = 234 bytes; at 214 the third keeps 30 of its 50, while the
    // count still says 3.
    truncated.resize(truncated.size() - 20);
    // The 60-byte file ends before the 84-byte head does. Both false counts stand over two real
    // records, and 0x80000002 gives the right 2 once its top bit is dropped.
    return {
        {"empty", ""},
        {"solid_only", "solid"},
        {"short_binary", std::string(60, '\x01')},
        {"quad", StlEncoder::binary({a, b})},
        {"fold", StlEncoder::binary({a, b, fold, a})},
        {"count_too_large", StlEncoder::binary({a, b}, 0x7FFFFFFF)},
        {"count_top_bit", StlEncoder::binary({a, b}, 0x80000002u)},
        {"truncated", truncated},
        {"solid_header", StlEncoder::binary({a, fold}, 2, 7, "solid but binary")},
        {"ascii_quad", StlEncoder::ascii({a, b, fold})},
        {"surplus_vertices",
         "solid s\nfacet normal 0 0 1\nvertex 1 2 3\nvertex 1 2 3\n"
         "vertex 4 5 6\nvertex 1 2 3\nendfacet\nfacet normal 0 0 1\n"
         "vertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nvertex 1 2 3"},
        {"signed_zeros",
         "solid z\nfacet normal 0 0 -0\nvertex -0 0 0\nvertex -0.0 0 0\n"
         "vertex 0 -0.0 0\nendfacet\nfacet normal 0 0 0\nvertex 0 0 0\n"
         "vertex -0.0 0 0\nvertex 0 0 0\nendfacet\n"},
    };
}

// Each of the reader's mends of what exporters write, in a file of its own.
std::vector<CorpusFile> mendedCorpus() {
    const Facet a{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
    // The zero normal here, and the NaN and infinity below, give no usable direction, though the
    // corners of both triangles do.
    const Facet b{{0, 0, 0}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Facet undirected{{nan, 0, inf}, {{2, 0, 0}, {3, 0, 0}, {2, 1, 1}}};
    const std::string text = StlEncoder::ascii({a, b});
    const std::string body = text.substr(text.find('\n') + 1);
    std::string upper = StlEncoder::ascii({a, b});
    // The coordinates are 0 or 1, so just the words change case, not an exponent.
    for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::string tabbed = StlEncoder::ascii({a, b});
    for (char& c : tabbed) c = c == ' ' ? '\t' : c;
    std::string cut = StlEncoder::ascii({a, b, a});
    // The 383 bytes are cut to 383 * 2 / 3 = 255, which ends the text in the third facet's first
    // line, right after the word "facet".
    cut.resize(cut.size() * 2 / 3);
    return {
        {"solid_header_binary", StlEncoder::binary({a, b, undirected}, 3, 0, "solid part")},
        {"bom", "\xEF\xBB\xBF" + StlEncoder::ascii({a, b})},
        {"bom_upper", "\xEF\xBB\xBF  " + upper},
        {"upper_case", upper},
        {"tabs", tabbed},
        {"carriage_returns", StlEncoder::ascii({a, b}, "%.9g", "\r")},
        {"crlf", StlEncoder::ascii({a, b}, "%.9g", "\r\n")},
        {"zero_and_non_finite_normals_binary", StlEncoder::binary({a, b, undirected})},
        {"zero_and_non_finite_normals_ascii", StlEncoder::ascii({b, undirected})},
        {"multi_solid", StlEncoder::ascii({a}) + StlEncoder::ascii({b, undirected})},
        {"truncated_ascii", cut},
        {"no_final_line_end", "solid s\n" + body.substr(0, body.find_last_not_of("\n") + 1)},
    };
}
