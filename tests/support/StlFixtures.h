#pragma once

// Tiny STL files written by the tests themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Float3.h"

namespace fixtures {

struct Facet {
    Float3 normal;
    Float3 corners[3];
};

// Writes bytes to a fresh file in the test's temporary directory and returns
// its path. Names are made unique per test so parallel runs never collide.
inline std::string writeFile(const std::string& name, const std::string& bytes) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = std::string(test->test_suite_name()) + "_" + test->name() + "_" + name;
    for (char& c : unique) {
        if (c == '/') c = '_';
    }
    const std::string path = testing::TempDir() + unique;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

inline std::string asciiStl(const std::vector<Facet>& facets) {
    std::ostringstream text;
    text.precision(9);
    text << "solid fixture\n";
    for (const Facet& f : facets) {
        text << "  facet normal " << f.normal.x << " " << f.normal.y << " " << f.normal.z << "\n";
        text << "    outer loop\n";
        for (const Float3& c : f.corners) {
            text << "      vertex " << c.x << " " << c.y << " " << c.z << "\n";
        }
        text << "    endloop\n  endfacet\n";
    }
    text << "endsolid fixture\n";
    return text.str();
}

inline void appendLittleEndian(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes += char((value >> shift) & 0xFF);
}

inline void appendFloat(std::string& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendLittleEndian(bytes, bits);
}

// 84 + 50 n bytes; `count` is what the file claims, `attribute` fills every
// record's attribute field.
inline std::string binaryStl(const std::vector<Facet>& facets, uint32_t count,
                             uint16_t attribute = 0, const std::string& header = "binary fixture") {
    std::string bytes = header.substr(0, 80);
    bytes.resize(80, '\0');
    appendLittleEndian(bytes, count);
    for (const Facet& f : facets) {
        for (float v : {f.normal.x, f.normal.y, f.normal.z}) appendFloat(bytes, v);
        for (const Float3& c : f.corners) {
            for (float v : {c.x, c.y, c.z}) appendFloat(bytes, v);
        }
        bytes += char(attribute & 0xFF);
        bytes += char(attribute >> 8);
    }
    return bytes;
}

inline std::string binaryStl(const std::vector<Facet>& facets) {
    return binaryStl(facets, uint32_t(facets.size()));
}

}  // namespace fixtures
