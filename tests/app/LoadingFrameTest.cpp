/*
 * Checks the loading message against a table of paths and sizes, with both kinds of path separator
 * and a file that is not there.
 */
#include <gtest/gtest.h>

#include "LoadingFrame.h"

namespace {

TEST(LoadingFrame, MessageNamesTheFileAndItsSize) {
    const struct {
        const char* path;
        // Decides whether a size is shown: a present file of 0 bytes still says so, a missing one
        // gets no brackets.
        bool present;
        // Units are decimal, so 250000084 / 1000000 shows as 250.0 MB; the 5 GB row needs more
        // than 32 bits.
        uint64_t size;
        const char* expected;
    } cases[] = {
        {"part.stl", true, 684, "Loading part.stl (684 bytes)..."},
        {"/home/me/models/part.stl", true, 999, "Loading part.stl (999 bytes)..."},
        {"C:\\models\\part.stl", true, 1000, "Loading part.stl (1.0 kB)..."},
        {"part.stl", true, 999949, "Loading part.stl (999.9 kB)..."},
        {"part.stl", true, 999950, "Loading part.stl (1.0 MB)..."},  // not 1000.0 kB
        {"part.stl", true, 250000084, "Loading part.stl (250.0 MB)..."},
        {"part.stl", true, 5000000000ull, "Loading part.stl (5.0 GB)..."},
        {"part.stl", true, 0, "Loading part.stl (0 bytes)..."},
        {"missing.stl", false, 0, "Loading missing.stl..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadingMessage(c.path, c.present, c.size), c.expected);
    }
}

}  // namespace
