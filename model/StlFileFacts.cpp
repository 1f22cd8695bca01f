/*
 * Describes an STL file from its first bytes and its size, then judges those facts. probeStlFile
 * opens the file, reads the head and detects the encoding; stlFileFactsOf turns them into header
 * text and, for binary, triangle and byte counts. judgeStlFile weighs the facts against the
 * triangle count its caller passes, giving at most one problem and up to two warnings.
 */
#include <algorithm>
#include <cctype>

#include <stlmesh/StlEncoding.h>
#include <stlmesh/StlFileFacts.h>

#include "BinaryStlLayout.h"
#include "InputFile.h"

namespace stlmesh {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Printable ASCII kept, anything else (control bytes, bytes of other
// encodings) shown as '?', so the text is safe on a terminal and in JSON;
// blanks at both ends dropped.
std::string printableText(const unsigned char* first, const unsigned char* last) {
    std::string text;
    for (const unsigned char* p = first; p != last; ++p) {
        text += *p >= 0x20 && *p < 0x7F ? char(*p) : *p == '\t' ? ' ' : '?';
    }
    const size_t start = text.find_first_not_of(' ');
    // Empty or all-blank text stops here, since substr would throw with npos as its start.
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

const unsigned char* find(const unsigned char* first, const unsigned char* last,
                          bool (*matches)(unsigned char)) {
    while (first != last && !matches(*first)) ++first;
    return first;
}

// The rest of the first line after the word "solid" (past a byte-order mark
// and white space), as far as the head reaches.
std::string solidName(const unsigned char* head, size_t headBytes) {
    const unsigned char* last = head + headBytes;
    const unsigned char* p = head;
    if (headBytes >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
    p = find(p, last, [](unsigned char c) { return !isBlank(char(c)) && c != '\n' && c != '\r'; });
    // Fewer than five bytes left gives an empty name, not a pointer past the end. "solid cube"
    // leaves " cube", trimmed to "cube".
    p = last - p < 5 ? last : p + 5;
    return printableText(p, find(p, last, [](unsigned char c) { return c == '\n' || c == '\r'; }));
}

std::string countOf(uint64_t count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

StlFileFacts stlFileFactsOf(const unsigned char* head, size_t headBytes, uint64_t sizeBytes,
                            bool ascii) {
    StlFileFacts facts;
    facts.ascii = ascii;
    facts.sizeBytes = sizeBytes;
    if (ascii) {
        facts.headerText = solidName(head, headBytes);
        return facts;
    }
    const size_t headerBytes = std::min(headBytes, kBinaryHeaderBytes);
    // The text ends at the first zero byte or with the header, whichever comes first.
    facts.headerText =
        printableText(head, find(head, head + headerBytes, [](unsigned char c) { return c == 0; }));
    // The head must reach past the count read next, and a smaller size would wrap the unsigned
    // subtraction below.
    if (headBytes < kBinaryRecordsOffset || sizeBytes < kBinaryRecordsOffset) return facts;
    facts.claimedTriangles = littleEndianUint32(head + kBinaryHeaderBytes);
    facts.recordsPresent = binaryRecordsPresent(sizeBytes);
    // Taking the smaller count treats records beyond the claim as trailing. With the standard
    // 84-byte start and 50-byte records, 191 bytes claiming 1 triangle leave 191 - 84 - 50 = 57.
    facts.trailingBytes =
        sizeBytes - kBinaryRecordsOffset -
        kBinaryRecordBytes * std::min(facts.claimedTriangles, facts.recordsPresent);
    return facts;
}

StlFileFacts probeStlFile(const std::string& path) {
    InputFile file;
    if (!file.open(path)) return StlFileFacts();
    unsigned char head[kStlHeadBytes];
    const size_t headBytes = file.readAt(0, head, sizeof head);
    // Both ASCII results of the detection count as ascii here.
    const bool ascii = detectStlEncoding(file.stream(), file.size()) != StlEncoding::binary;
    return stlFileFactsOf(head, headBytes, file.size(), ascii);
}

StlFileVerdict judgeStlFile(const StlFileFacts& facts, uint64_t triangleCount) {
    StlFileVerdict verdict;
    // Too few records takes precedence, so a truncated file is not also reported as having no
    // triangles.
    if (!facts.ascii && facts.claimedTriangles > facts.recordsPresent) {
        verdict.problem = "the header claims " + countOf(facts.claimedTriangles, "triangle") +
                          ", the file holds " + std::to_string(facts.recordsPresent);
    } else if (triangleCount == 0) {
        std::string title = facts.format;
        for (char& c : title) c = char(std::toupper(static_cast<unsigned char>(c)));
        // Picks the article for the upper-cased format, so ply gives "not a PLY" and stl "not an
        // STL".
        verdict.problem = (title == "PLY" || title == "3MF" ? "not a " : "not an ") + title +
                          " file: no triangles";
    }
    if (facts.trailingBytes > 0) {
        verdict.warnings.push_back(countOf(facts.trailingBytes, "byte") +
                                   " after the last triangle, ignored");
    }
    if (facts.malformedFacets > 0) {
        verdict.warnings.push_back(countOf(facts.malformedFacets, "facet") +
                                   " without exactly three vertices, dropped or split");
    }
    return verdict;
}

}  // namespace stlmesh
