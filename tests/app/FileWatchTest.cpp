#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FileWatch.h"

namespace {

namespace fs = std::filesystem;

TEST(FileWatch, LooksAtMostTwiceASecond) {
    FileWatch watch;
    const struct {
        double now;
        bool due;
    } looks[] = {
        {0.1, false},  // the clock starts with a look just taken
        {0.5, true},
        {0.9, false},
        {0.99, false},
        {1.0, true},
        {7.25, true},  // after a stall, at once
        {7.5, false},
        {7.75, true},
        {3.0, true},  // the clock went backwards: at once, not never
                      // again
        {3.2, false},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.now);
        EXPECT_EQ(watch.lookDue(look.now), look.due);
    }
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Each step changes the file as an exporter or a user would; the watch must
// see every one and nothing when the file stays as it was.
TEST(FileWatch, SeesRemovalCreationSizeAndTimeButNotAnUntouchedFile) {
    const std::string path = testing::TempDir() + "file_watch_test.stl";
    fs::remove_all(path);
    FileWatch watch;
    watch.remember(fileStampOf(path));
    EXPECT_FALSE(fileStampOf(path).present);

    const fs::file_time_type earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const struct {
        const char* name;
        void (*change)(const std::string& path, fs::file_time_type earlier);
        bool changed;
    } steps[] = {
        {"nothing there yet", [](const std::string&, fs::file_time_type) {}, false},
        {"created", [](const std::string& p, fs::file_time_type) { writeFile(p, "solid"); }, true},
        {"left alone", [](const std::string&, fs::file_time_type) {}, false},
        {"same size, older time",
         [](const std::string& p, fs::file_time_type t) {
             writeFile(p, "SOLID");
             fs::last_write_time(p, t);
         },
         true},
        {"longer, same time",
         [](const std::string& p, fs::file_time_type t) {
             writeFile(p, "solid x");
             fs::last_write_time(p, t);
         },
         true},
        {"removed", [](const std::string& p, fs::file_time_type) { fs::remove(p); }, true},
        {"a directory in its place",
         [](const std::string& p, fs::file_time_type) { fs::create_directory(p); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(path, earlier);
        const FileStamp now = fileStampOf(path);
        EXPECT_EQ(watch.changed(now), step.changed);
        watch.remember(now);
    }
    fs::remove_all(path);
}

}  // namespace
