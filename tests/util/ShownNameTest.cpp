#include <gtest/gtest.h>

#include <string>

#include <stlmesh/ShownName.h>

using stlmesh::shownName;

namespace {

// Printable UTF-8 stays; every byte a terminal would obey, or that is not
// UTF-8 at all, becomes an escape that reads one way.
TEST(ShownName, EscapesWhatWouldDriveATerminalAndKeepsPrintableText) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"part.stl", "part.stl"},
        {"pièce-部品.stl", "pièce-部品.stl"},
        {"a\033[2Jb", "a\\033[2Jb"},
        {"line\nforged: ok", "line\\nforged: ok"},
        {"tab\tcr\rbell\a", "tab\\tcr\\rbell\\a"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"del\x7f", "del\\177"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\302\\2332J"},                           // C1 control U+009B
        {"latin1 caf\xe9", "latin1 caf\\351"},         // not UTF-8
        {"cut \xe2\x82", "cut \\342\\202"},            // a truncated sequence
        {"overlong \xc0\xaf", "overlong \\300\\257"},  // not the shortest form
        {"surrogate \xed\xa0\x80", "surrogate \\355\\240\\200"},
#ifndef _WIN32
        {"back\\slash", "back\\\\slash"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(shownName(c.name), c.shown) << c.shown;
}

}  // namespace
