#include <cstring>

#include <stlmesh/StlEncoding.h>

#include "BinaryStlLayout.h"

namespace stlmesh {

namespace {

bool hasBinarySize(std::FILE* file, uint64_t fileSize) {
    unsigned char head[kBinaryRecordsOffset];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return false;
    return hasExactBinarySize(fileSize, littleEndianUint32(head + kBinaryHeaderBytes));
}

bool isLeadingWhiteSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Past a UTF-8 byte-order mark and white space; returns the first other byte.
int firstWordByte(std::FILE* file) {
    int c = std::getc(file);
    if (c == 0xEF) {
        const int second = std::getc(file);
        const int third = std::getc(file);
        if (second != 0xBB || third != 0xBF) return 0xEF;
        c = std::getc(file);
    }
    while (isLeadingWhiteSpace(c)) c = std::getc(file);
    return c;
}

// ASCII letters only, as the keywords are; no locale is consulted.
char lowercase(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isSolidInAnyCase(const char* word) {
    for (int i = 0; i < 5; ++i) {
        if (lowercase(word[i]) != "solid"[i]) return false;
    }
    return true;
}

void skipRestOfLine(std::FILE* file) {
    for (int c = std::getc(file); c != EOF && c != '\n' && c != '\r';) c = std::getc(file);
}

}  // namespace

StlEncoding detectStlEncoding(std::FILE* file, uint64_t fileSize) {
    char first[5];
    const bool exactlySolid =
        std::fread(first, 1, sizeof first, file) == 5 && std::memcmp(first, "solid", 5) == 0;
    std::rewind(file);
    // The exact binary size decides first, so a binary file whose header
    // begins with "solid" is still binary.
    const bool binarySize = hasBinarySize(file, fileSize);
    std::rewind(file);
    if (binarySize) return StlEncoding::binary;
    if (exactlySolid) return StlEncoding::asciiLowercase;

    const int firstByte = firstWordByte(file);
    char word[5] = {char(firstByte)};
    const bool fiveRead = firstByte != EOF && std::fread(word + 1, 1, 4, file) == 4;
    if (!fiveRead || !isSolidInAnyCase(word)) {
        std::rewind(file);
        return StlEncoding::binary;
    }
    if (std::memcmp(word, "solid", 5) == 0) {
        std::rewind(file);
        return StlEncoding::asciiLowercase;
    }
    skipRestOfLine(file);
    return StlEncoding::asciiAnyCase;
}

}  // namespace stlmesh
