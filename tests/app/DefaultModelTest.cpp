/*
 * Checks where the viewer looks for a model when it is given no file, and what it prints when
 * there is none. The lookup test builds a small tree with a working and an installed folder and
 * adds entries step by step, so each result differs from the last by one change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DefaultModel.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
    std::ofstream(path) << "solid";
}

// The working directory wins whatever its entry is, so the viewer in the
// build tree opens what it always opened; the installed copy only fills in
// for a working directory without one.
TEST(DefaultModelLookup, TheWorkingDirectoryComesFirstThenTheInstalledFolder) {
    // Clears what a broken-off run may have left; an old model file would spoil the first
    // expectation.
    const fs::path root = testing::TempDir() + "default_model_test";
    fs::remove_all(root);
    const fs::path installed = root / "share" / "stlview";
    const fs::path workDir = root / "work";
    fs::create_directories(installed);
    fs::create_directories(workDir);
    const fs::path previous = fs::current_path();
    fs::current_path(workDir);
    const std::string installedModel = (installed / defaultModelName).string();

    EXPECT_EQ(findDefaultModel(installed.string()), "") << "neither has it";
    EXPECT_EQ(findDefaultModel(""), "") << "no installed folder";
    // This copy stays to the end, so the later steps show precedence and not mere absence.
    touch(installed / defaultModelName);
    EXPECT_EQ(findDefaultModel(installed.string()), installedModel);
    fs::create_directory(defaultModelName);
    EXPECT_EQ(findDefaultModel(installed.string()), defaultModelName)
        << "a folder of that name in the working directory still wins, as it fails to read";
    // The empty folder has to go before a file can take its name.
    fs::remove(defaultModelName);
    touch(defaultModelName);
    EXPECT_EQ(findDefaultModel(installed.string()), defaultModelName);

    // Leaves the folder before deleting it, since some platforms refuse to remove a current
    // directory.
    fs::current_path(previous);
    fs::remove_all(root);
}

// The model's name is spelled out in the expected text while the folder comes from its constant,
// so a new default name means changing this text too.
TEST(DefaultModelLookup, TheHintNamesBothPlacesAndHowToOpenAFile) {
    std::ostringstream errors;
    printNoModelHint(errors);
    const std::string expected = std::string(
                                     "stlview: no model to show: debugger_50k.stl is neither "
                                     "in the working directory nor in ") +
                                 installedModelFolder +
                                 "\nstlview: open an STL file with 'stlview FILE.stl', or from a "
                                 "file manager\n";
    EXPECT_EQ(errors.str(), expected);
}

}  // namespace
