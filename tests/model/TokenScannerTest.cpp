/*
 * Checks how TokenScanner cuts a string into tokens at a set of separator characters. The scanner
 * keeps a position that nextToken, tokens and remainder all move forward, so the order of calls
 * matters. Setting a new source or new separators puts the position back at the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TokenScanner.h"

using stlmesh::TokenScanner;

namespace {

TEST(TokenScanner, SplitsAtRunsOfSeparatorsAndDropsTheEnds) {
    struct Case {
        std::string source;
        std::string separators;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"facet normal 1 2 3", " ", {"facet", "normal", "1", "2", "3"}},
        {"   vertex   1  2 3   ", " ", {"vertex", "1", "2", "3"}},
        {"\t\tvertex 1 2\r", " ", {"\t\tvertex", "1", "2\r"}},
        {"vertex\t1\t2\t3", " ", {"vertex\t1\t2\t3"}},
        {"", " ", {}},
        {"     ", " ", {}},
        {"a,b;;c", ",;", {"a", "b", "c"}},
        {"a b\tc\vd\ne\rf\fg",
         TokenScanner::defaultSeparators,
         {"a", "b", "c", "d", "e", "f", "g"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("source: \"" + c.source + "\"");
        TokenScanner scanner;
        scanner.assign(c.source, c.separators);
        EXPECT_EQ(scanner.tokens(), c.tokens);
        // tokens() has used up the source, so a further call gives an empty string, the scanner's
        // sign that nothing is left.
        EXPECT_EQ(scanner.nextToken(), "");
    }
}

TEST(TokenScanner, DefaultSeparatorsAreTheSixWhiteSpaceCharacters) {
    EXPECT_EQ(std::string(TokenScanner::defaultSeparators), " \t\v\n\r\f");
    TokenScanner scanner;
    for (char c : std::string(" \t\v\n\r\f")) EXPECT_TRUE(scanner.isSeparator(c));
    EXPECT_FALSE(scanner.isSeparator('x'));
    EXPECT_FALSE(scanner.isSeparator('\0'));
}

TEST(TokenScanner, RemainderIsTheRestAfterLeadingSeparators) {
    TokenScanner scanner("vertex   1 2  3  ", " ");
    EXPECT_EQ(scanner.nextToken(), "vertex");
    EXPECT_EQ(scanner.remainder(), "1 2  3  ");
    // The first call moved the scan to the end, so the same call now returns nothing.
    EXPECT_EQ(scanner.remainder(), "");
    EXPECT_EQ(scanner.nextToken(), "");

    TokenScanner onlySeparators("    ", " ");
    EXPECT_EQ(onlySeparators.remainder(), "");
    TokenScanner empty("", " ");
    EXPECT_EQ(empty.remainder(), "");
}

TEST(TokenScanner, ChangingSourceOrSeparatorsRestartsTheScan) {
    TokenScanner scanner("a b c", " ");
    EXPECT_EQ(scanner.nextToken(), "a");
    scanner.setSeparators(" b");
    // With blank and b both separating, "a b c" gives a and c; a is back because the scan
    // restarted.
    EXPECT_EQ(scanner.tokens(), (std::vector<std::string>{"a", "c"}));
    scanner.setSource("x y");
    EXPECT_EQ(scanner.nextToken(), "x");
    scanner.assign("p,q", ",");
    EXPECT_EQ(scanner.tokens(), (std::vector<std::string>{"p", "q"}));
}

}  // namespace
