/*
 * Checks how the arguments and the files in the working directory together decide what the viewer
 * does. The option tests build a writable, null-ended argv like the one main receives, move into a
 * folder of their own under the temporary directory, and create or remove files named like options
 * there. They go back to the previous directory at the end, because it is shared by the whole
 * process. The last test compares the README with a name fixed at build time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

// The arguments are taken by value so that argv can point into writable strings that live until
// the call returns. argc leaves out the closing null: {"--help"} becomes "stlview", "--help", null
// with an argc of 2.
ViewerRequest requestOf(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("stlview")};
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return viewerRequest(int(args.size()) + 1, argv.data());
}

// Options only where no file of that name exists; the lookup is relative to
// the working directory, as the viewer's read is.
TEST(CommandLine, OptionsAskForUsageOrVersionUnlessAFileHasTheirName) {
    const std::filesystem::path workDir = testing::TempDir() + "command_line_test";
    std::filesystem::create_directories(workDir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(workDir);
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // first lookup.
    std::ofstream("--version") << "solid";

    const struct {
        std::vector<std::string> args;
        ViewerRequest expected;
    } cases[] = {
        {{"--help"}, ViewerRequest::printUsage},
        {{"-h"}, ViewerRequest::printUsage},
        {{"--version"}, ViewerRequest::openModel},  // a file of that name is there
        {{"./--help"}, ViewerRequest::openModel},
        {{"--HELP"}, ViewerRequest::openModel},
        {{"-help"}, ViewerRequest::openModel},
        {{"--help", "part.stl"}, ViewerRequest::openModel},
        {{}, ViewerRequest::openModel},
        {{"part.stl"}, ViewerRequest::openModel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
        EXPECT_EQ(requestOf(c.args), c.expected);
    }
    // The same argument now gives the other answer, which shows that the file alone made the
    // difference in the table.
    std::filesystem::remove("--version");
    EXPECT_EQ(requestOf({"--version"}), ViewerRequest::printVersion);

    std::filesystem::current_path(previous);
}

// --full-detail comes out of the arguments wherever it stands; what is left
// chooses the file as before.
TEST(CommandLine, FullDetailIsTakenOutOfTheArgumentsUnlessAFileHasItsName) {
    const std::filesystem::path workDir = testing::TempDir() + "command_line_options_test";
    std::filesystem::create_directories(workDir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(workDir);

    const struct {
        std::vector<std::string> args;
        bool fileNamedAsTheOption;
        bool fullDetail;
        std::vector<std::string> left;
    } cases[] = {
        {{"--full-detail", "part.stl"}, false, true, {"part.stl"}},
        {{"part.stl", "--full-detail"}, false, true, {"part.stl"}},
        {{"--full-detail"}, false, true, {}},
        {{"--full-detail", "--full-detail", "a.stl", "b.stl"}, false, true, {"a.stl", "b.stl"}},
        {{"part.stl"}, false, false, {"part.stl"}},
        {{"--full-detail", "part.stl"}, true, false, {"--full-detail", "part.stl"}},
        {{"--Full-Detail", "part.stl"}, false, false, {"--Full-Detail", "part.stl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // The file exists for this row only; the removal at the end of the loop body does nothing
        // when there is none.
        if (c.fileNamedAsTheOption) std::ofstream("--full-detail") << "solid";
        std::vector<std::string> args = c.args;
        std::vector<char*> argv{const_cast<char*>("stlview")};
        for (std::string& arg : args) argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        // Passed as a variable because takeViewerOptions lowers it: two options and two files go
        // in as 5 and come out as 3.
        int argc = int(args.size()) + 1;
        EXPECT_EQ(takeViewerOptions(argc, argv.data()).fullDetail, c.fullDetail);
        // An assertion, not an expectation, because the loop below reads as many argv entries as
        // this count promises.
        ASSERT_EQ(argc, int(c.left.size()) + 1);
        for (size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(argv[i + 1], c.left[i]);
        // The shortened argv must still end in null at its new argc.
        EXPECT_EQ(argv[size_t(argc)], nullptr);
        std::filesystem::remove("--full-detail");
    }
    std::filesystem::current_path(previous);
}

// The README names the model the viewer opens without a file as the build
// names it (the manual page is made from the same name).
TEST(CommandLine, TheReadmeNamesTheDefaultModel) {
    std::ifstream readme(STLVIEW_README);
    // The extra parentheses keep this from being parsed as a function declaration. The stream
    // iterators keep white space, and a README that can't be opened gives an empty text, which
    // fails below with its path.
    const std::string text((std::istreambuf_iterator<char>(readme)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("`" STLVIEW_DEFAULT_MODEL "`"), std::string::npos) << STLVIEW_README;
}

}  // namespace
