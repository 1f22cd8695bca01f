#pragma once

// Where the tests put the tiny STL files they write (the bytes come from
// StlEncoder).

#include <gtest/gtest.h>

#include <string>

#include "StlEncoder.h"

namespace fixtures {

// Writes bytes to a fresh file in the test's temporary directory and returns
// its path. Names are made unique per test so parallel runs never collide.
inline std::string writeFile(const std::string& name, const std::string& bytes) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = std::string(test->test_suite_name()) + "_" + test->name() + "_" + name;
    for (char& c : unique) {
        if (c == '/') c = '_';
    }
    const std::string path = testing::TempDir() + unique;
    StlEncoder::writeFile(path, bytes);
    return path;
}

}  // namespace fixtures
