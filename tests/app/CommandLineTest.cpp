#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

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
    std::filesystem::remove("--version");
    EXPECT_EQ(requestOf({"--version"}), ViewerRequest::printVersion);

    std::filesystem::current_path(previous);
}

// The README names the model the viewer opens without a file as the build
// names it (the manual page is made from the same name).
TEST(CommandLine, TheReadmeNamesTheDefaultModel) {
    std::ifstream readme(STLVIEW_README);
    const std::string text((std::istreambuf_iterator<char>(readme)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("`" STLVIEW_DEFAULT_MODEL "`"), std::string::npos) << STLVIEW_README;
}

}  // namespace
