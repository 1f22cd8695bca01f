#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "NumberToken.h"
#include "StandardAtof.h"
#include "StlFixtures.h"

using stlmesh::NumberToken;
using stlmesh::StlModel;

namespace {

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Converts from an exactly sized heap copy, so that a read past the token's
// end is caught by AddressSanitizer.
float convert(const std::string& token) {
    const std::vector<char> exact(token.begin(), token.end());
    return NumberToken::toFloat(exact.data(), exact.data() + exact.size());
}

// What the reader must give: (float)atof, except exactly "0" and "-0".
float expectedFor(const std::string& token) {
    if (token == "0" || token == "-0") return 0.0f;
    return float(standardAtof(token.c_str()));
}

// A NaN's payload is the C library's own (mingw-w64 reads one from
// "nan(...)", glibc mostly not); the reader gives the quiet NaN of the sign.
void expectSameBits(const std::string& token) {
    const float expected = expectedFor(token);
    const float converted = convert(token);
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(converted) && std::signbit(converted) == std::signbit(expected))
            << "token \"" << token << "\"";
        return;
    }
    EXPECT_EQ(bitsOf(converted), bitsOf(expected)) << "token \"" << token << "\"";
}

std::string digits(std::mt19937_64& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += char('0' + random() % 10);
    return text;
}

template <size_t N>
const char* pick(std::mt19937_64& random, const char* const (&choices)[N]) {
    return choices[random() % N];
}

// A token assembled from the pieces a number can have, each present or not,
// so plain decimals, long mantissas, big exponents, dangling exponent letters
// and garbage after the number all occur.
std::string composedToken(std::mt19937_64& random) {
    static const char* const spaces[] = {"", "", "", "", "\t", "\t\t", "\v", "\f", "\r"};
    static const char* const signs[] = {"", "", "-", "+"};
    static const char* const exponentLetters[] = {"e", "E"};
    static const char* const exponentSigns[] = {"", "+", "-"};
    static const char* const tails[] = {"",  "",  "",  "",    "\r",  "abc", "e", "E+",
                                        ".", "x", "-", "1-2", "\t7", ",",   "f"};
    std::string token = pick(random, spaces);
    token += pick(random, signs);
    const int integerDigits = int(random() % 4 == 0 ? random() % 25 : random() % 8);
    token += digits(random, integerDigits);
    if (random() % 3 != 0)
        token += "." + digits(random, int(random() % (random() % 4 == 0 ? 30 : 10)));
    if (random() % 2 == 0) {
        token += pick(random, exponentLetters);
        token += pick(random, exponentSigns);
        const int exponentDigits = int(random() % 5);
        token += digits(random, exponentDigits);
    }
    token += pick(random, tails);
    return token;
}

// Floats as exporters print them, in the usual formats and precisions.
std::string printedFloat(std::mt19937_64& random) {
    static const char* const formats[] = {"%.9g",  "%.7e", "%e", "%f",   "%.6f",
                                          "%.17g", "%a",   "%g", "%.3E", "%.8e"};
    const uint32_t bits = uint32_t(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (random() % 2 == 0)
        value = float(std::ldexp(double(bits % 2000000) - 1e6, int(random() % 40) - 30));
    char text[512];
    std::snprintf(text, sizeof text, pick(random, formats), double(value));
    return text;
}

// Decimals within a few units of the 19th digit of the midpoint between two
// neighbouring floats: there the double must be exactly the correctly rounded
// one, or the narrowing to float goes the other way.
std::string nearFloatMidpoint(std::mt19937_64& random) {
    static const char* const formats[] = {"%.18e", "%.17e", "%.16e", "%.15e"};
    const uint32_t bits = uint32_t(random()) & 0x7F7FFFFFu;
    float lower;
    std::memcpy(&lower, &bits, sizeof lower);
    const double midpoint = (double(lower) + double(std::nextafter(lower, INFINITY))) / 2;
    char text[64];
    std::snprintf(text, sizeof text, pick(random, formats), midpoint);
    std::string token = text;
    const size_t lastDigit = token.find('e') - 1;
    const int nudge = int(random() % 3) - 1;
    const int digit = token[lastDigit] - '0' + nudge;
    if (digit >= 0 && digit <= 9) token[lastDigit] = char('0' + digit);
    if (random() % 2 == 0) token.erase(token.find('e'));  // drop the exponent: |e| may be big
    return token;
}

const char* const kUnusualTokens[] = {"0",
                                      "-0",
                                      "+0",
                                      "00",
                                      "-00",
                                      "0.0",
                                      "-0.0",
                                      "-0.",
                                      "-.0",
                                      "0\r",
                                      "-0\r",
                                      "-0e5",
                                      "0e999999",
                                      "-0x0p0",
                                      "1",
                                      "+1",
                                      "-1",
                                      "1.",
                                      ".5",
                                      "-.5",
                                      ".",
                                      "-",
                                      "+",
                                      "+-1",
                                      "--1",
                                      "e5",
                                      ".e5",
                                      "-.e5",
                                      "1e",
                                      "1e+",
                                      "1e-",
                                      "1e+5",
                                      "1E-5",
                                      "1e0005",
                                      "1.5\r",
                                      "\t2.5",
                                      "\v-3",
                                      "abc",
                                      "",
                                      "0x1.8p3",
                                      "0X.8P-2",
                                      "-0x1p-149",
                                      "0x",
                                      "0x.p1",
                                      "0x1g",
                                      "0x1p",
                                      "-0x1.2e2p+-8",
                                      "0x1.8p+",
                                      "0x1.p3",
                                      "0x.8",
                                      "0x1p99999999999",
                                      "-0x1p-99999999999",
                                      "0x0p99999999999",
                                      "0x1.fffffffffffffffffffp127",
                                      "0x1p-150",
                                      "inf",
                                      "-inf",
                                      "+INF",
                                      "Infinity",
                                      "infinit",
                                      "infx",
                                      "nan",
                                      "-nan",
                                      "NaN",
                                      "nan(123abc)",
                                      "nan(",
                                      "nan(a-b)",
                                      "nan()",
                                      "3.4028235e38",
                                      "3.4028236e38",
                                      "3.40282357e38",
                                      "1e39",
                                      "-1e39",
                                      "1e-45",
                                      "7e-46",
                                      "1.4e-45",
                                      "7.0064923216240854e-46",
                                      "7.006492321624085e-46",
                                      "1e308",
                                      "1e309",
                                      "1e-400",
                                      "9007199254740993",
                                      "9007199254740992",
                                      "9007199254740993e-22",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "0.000000000000000000000000000001",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "16777217",
                                      "16777216.5",
                                      "0.1",
                                      "3.14159265358979323846264338327950288",
                                      "1,5",
                                      "1 2",
                                      "1\t2",
                                      "1e1000000000000"};

TEST(NumberToken, MatchesAtofOnTheZeroRuleAndUnusualForms) {
    for (const char* token : kUnusualTokens) expectSameBits(token);
    EXPECT_EQ(bitsOf(convert("-0")), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(convert("-0.0")), bitsOf(-0.0f));
    EXPECT_EQ(bitsOf(convert("-0\r")), bitsOf(-0.0f))
        << "only the bare token follows the zero rule";
    EXPECT_EQ(convert(std::string("1\0"
                                  "5",
                                  3)),
              1.0f)
        << "atof stops at a NUL byte";
}

TEST(NumberToken, MatchesAtofOnGeneratedTokens) {
    std::mt19937_64 random(20261221);
    for (int i = 0; i < 300000; ++i) expectSameBits(composedToken(random));
    for (int i = 0; i < 300000; ++i) expectSameBits(printedFloat(random));
    for (int i = 0; i < 300000; ++i) expectSameBits(nearFloatMidpoint(random));
}

// A scan that finds where a number ends by reading it: readDecimal must
// stop where the number stops (before the blank after the token at the
// latest) and give what toFloat gives for the token that ends there.
void expectReadDecimalAgreesWithToFloat(const std::string& token) {
    const std::string text = token + " 7";
    const std::vector<char> exact(text.begin(), text.end());
    float value = 0.0f;
    const char* end = NumberToken::readDecimal(exact.data(), exact.data() + exact.size(), value);
    if (end == nullptr) return;
    ASSERT_LE(end - exact.data(), ptrdiff_t(token.size())) << "token \"" << token << "\"";
    EXPECT_EQ(bitsOf(value), bitsOf(NumberToken::toFloat(exact.data(), end)))
        << "token \"" << token << "\"";
}

TEST(NumberToken, ReadDecimalAgreesWithToFloatWhereverItStops) {
    for (const char* token : kUnusualTokens) expectReadDecimalAgreesWithToFloat(token);
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 100000; ++i) expectReadDecimalAgreesWithToFloat(composedToken(random));
    for (int i = 0; i < 100000; ++i) expectReadDecimalAgreesWithToFloat(nearFloatMidpoint(random));
    // Exporters' plain decimals are read to their end.
    for (int i = 0; i < 100000; ++i) {
        const std::string token = printedFloat(random);
        const std::string text = token + "\n";
        float value = 0.0f;
        const char* end = NumberToken::readDecimal(text.data(), text.data() + text.size(), value);
        if (token.find_first_not_of("0123456789.eE+-") != std::string::npos || token[0] == '+')
            continue;
        ASSERT_NE(end, nullptr) << "token \"" << token << "\"";
        EXPECT_EQ(end - text.data(), ptrdiff_t(token.size())) << "token \"" << token << "\"";
    }
    float value = 5.0f;
    for (const char* refused : {"+1", " 1", "0x1p3", "inf", "-nan", ".", "-", "e5", ""}) {
        const std::string text = refused;
        EXPECT_EQ(NumberToken::readDecimal(text.data(), text.data() + text.size(), value), nullptr)
            << refused;
    }
    EXPECT_EQ(value, 5.0f) << "a refused token leaves the value alone";
    const std::string zeros = "-0 -0.0";
    NumberToken::readDecimal(zeros.data(), zeros.data() + zeros.size(), value);
    EXPECT_EQ(bitsOf(value), bitsOf(0.0f)) << "the bare \"-0\" follows the zero rule";
    NumberToken::readDecimal(zeros.data() + 3, zeros.data() + zeros.size(), value);
    EXPECT_EQ(bitsOf(value), bitsOf(-0.0f));
}

TEST(NumberToken, ReadsNothingOutsideTheToken) {
    // The number would go on, but the token ends: digits, exponent and a
    // hex prefix past the end must not be read.
    const std::string text = "12.5e3x0x";
    EXPECT_EQ(NumberToken::toFloat(text.data(), text.data() + 2), 12.0f);
    EXPECT_EQ(NumberToken::toFloat(text.data(), text.data() + 5), 12.5f);
    EXPECT_EQ(NumberToken::toFloat(text.data(), text.data() + 6), 12500.0f);
    EXPECT_EQ(NumberToken::toFloat(text.data() + 6, text.data() + 8), 0.0f);
    EXPECT_EQ(bitsOf(NumberToken::toFloat(text.data(), text.data())), bitsOf(0.0f));
}

TEST(NumberToken, ConvertsHugeTokensExactly) {
    // Halfway between two doubles only when the far digits are ignored.
    std::string longTie = "9007199254740993" + std::string(5000, '0') + "1";
    expectSameBits(longTie);
    expectSameBits(std::string(200000, '7'));
    expectSameBits("0." + std::string(100000, '0') + "1");
    // Fraction digits past the exponent's ceiling, brought back by the
    // written exponent: a saturated count must not decide. The values are
    // written out, since not every C library gets these two right (mingw's
    // strtod reads both as 0).
    EXPECT_EQ(bitsOf(convert("0." + std::string(150000, '0') + "1e150000")), bitsOf(0.1f));
    EXPECT_EQ(bitsOf(convert("0." + std::string(150000, '0') + "1e1000000000")),
              bitsOf(std::numeric_limits<float>::infinity()));
    expectSameBits("nan(" + std::string(100000, 'a') + ")");
    expectSameBits(std::string(100000, 'a'));
}

#ifndef _WIN32

// A locale whose decimal point is a comma, as a program gets that calls
// setlocale(LC_ALL, "") for a German user: one the system has, else one made
// with localedef into the test's own folder. Empty when neither works.
std::string commaDecimalLocale() {
    const auto usable = [](const char* name) {
        const bool set = std::setlocale(LC_ALL, name) != nullptr &&
                         std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        std::setlocale(LC_ALL, "C");
        return set;
    };
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        if (usable(name)) return name;
    }
    const std::string folder = testing::TempDir() + "comma-locale";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string command =
        "localedef -c -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return "";
    setenv("LOCPATH", folder.c_str(), 1);
    if (usable("de_DE.UTF-8")) return "de_DE.UTF-8";
    unsetenv("LOCPATH");
    return "";
}

// The C library's own conversion reads "1.5" as 1 there; the reader must not.
TEST(NumberToken, ACommaDecimalLocaleReadsTheSameBits) {
    const std::string locale = commaDecimalLocale();
    if (locale.empty()) {
        GTEST_SKIP() << "no comma-decimal locale here, and localedef could not make one "
                        "(Debian's locales package provides it)";
    }
    const char* const tokens[] = {"1.5",      "+1.5",    "-2.5e3", " 3.25", "\t-.75",  "0x1.8p1",
                                  "-0X.8P-2", "1e39",    "inf",    "-nan",  "nan(12)", "0.1",
                                  "1,5",      "+0.0001", "7e-46",  "abc"};
    std::vector<uint32_t> expected;
    for (const char* token : tokens) expected.push_back(bitsOf(expectedFor(token)));
    const std::string text =
        "solid a\nfacet normal +0.5 0x1p-1 1.25\nvertex +1.5 -0x1.8p1 2.5\n"
        "vertex 1.5e-3 +2.25 0.125\nvertex 3.75 +4.5 0x1.4p0\nendfacet\n";
    const std::string path = fixtures::writeFile("comma.stl", text);
    StlModel inC;
    ASSERT_TRUE(inC.read(path.c_str()));
    ASSERT_NE(std::setlocale(LC_ALL, locale.c_str()), nullptr);
    ASSERT_EQ(std::atof("1.5"), 1.0) << "the locale reads a decimal comma";
    for (size_t i = 0; i < std::size(tokens); ++i) {
        EXPECT_EQ(bitsOf(convert(tokens[i])), expected[i]) << tokens[i];
    }
    StlModel inLocale;
    const bool read = inLocale.read(path.c_str());
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(read);
    ASSERT_EQ(inLocale.vertexBytes(), inC.vertexBytes());
    EXPECT_EQ(std::memcmp(inLocale.vertexData(), inC.vertexData(), inC.vertexBytes()), 0);
    EXPECT_EQ(std::memcmp(inLocale.normalData(), inC.normalData(), inC.normalBytes()), 0);
    EXPECT_EQ(inC.vertexData()[0], 1.5f);
}

#endif

// Manual (about 9 GB of memory, run with --gtest_also_run_disabled_tests):
// 2^32 fraction zeros once wrapped the digit count round to +2, so the token
// read as 100 instead of 0; 2^31 of them overflowed a signed int.
TEST(NumberToken, DISABLED_BillionsOfFractionDigitsDoNotWrapTheExponent) {
    std::string token = "0.";
    token.append(size_t(1) << 32, '0');
    token += '1';
    EXPECT_EQ(bitsOf(NumberToken::toFloat(token.data(), token.data() + token.size())),
              bitsOf(0.0f));
}

}  // namespace
