/*
 * Checks the command line of stltool from outside: exit statuses, the exact wording of errors, and
 * which stream each text goes to. A table of runs covers the subcommands and their usage errors,
 * and further tests go deeper into numeric options, the version, file errors, failing output and
 * odd file names. Each test that needs files makes its own directory first, then starts the tool
 * through runTool() and compares the collected streams. The last two tests use ToolStart to change
 * where the tool's output goes, so they are built only off Windows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stlmesh/Version.h>

#include "ToolFixtures.h"
#include "ToolProcess.h"

using stlmesh::stlviewVersion;

namespace {

using namespace toolfixtures;

// One run and what it must give. Both text fields are read through their first character, so a row
// must give "" and not a null pointer when it expects nothing.
struct ExitCase {
    std::vector<std::string> args;  // "@NAME" stands for the file NAME in the test directory
    int status;
    const char* outHas;  // a piece standard output holds ("" for none: it must be empty)
    const char* errHas;  // a piece standard error holds ("" for none: it must be empty)
};

// The rows run in order in one directory, so no row may create missing.stl. Some rows fix which
// status wins: with an unsound and an unreadable file together the result is 1, not 3. The last
// two rows differ only in the hole limit: the hole in open.stl has 4 edges, so by default it is
// filled and the status is 0, while a limit of 3 leaves all 4 boundary edges and gives 3.
const ExitCase exitCases[] = {
    {{"--help"},
     0,
     "Exit status:\n  0  success\n  1  a file could not be read or written, or (info, check) holds "
     "no model\n"
     "  2  usage error\n  3  (check, repair) a mesh is not sound (after the repair)",
     ""},
    {{"info", "--help"}, 0, "--json", ""},
    {{"check", "--help"}, 0, "consistently wound", ""},
    {{"convert", "--help"}, 0, "--translate", ""},
    {{"repair", "--help"}, 0, "--max-hole-edges", ""},
    {{}, 2, "", "stltool: A subcommand is required"},
    {{"info"}, 2, "", "stltool: FILE is required"},
    {{"info", "--bogus", "@cube.stl"}, 2, "", "stltool: "},
    {{"frobnicate"},
     2,
     "",
     "stltool: unknown subcommand \"frobnicate\"; the subcommands are info, check, convert"},
    {{"convert", "@cube.stl"}, 2, "", "stltool: OUT is required"},
    {{"convert", "--ascii", "--binary", "@cube.stl", "@out.stl"}, 2, "", "excludes"},
    {{"convert", "--scale", "0", "@cube.stl", "@out.stl"}, 2, "", "stltool: "},
    {{"convert", "--translate", "1,2", "@cube.stl", "@out.stl"}, 2, "", "stltool: "},
    {{"info", "@cube.stl"}, 0, "triangles:", ""},
    {{"check", "@cube.stl"}, 0, "sound:                yes", ""},
    {{"check", "@open.stl"}, 3, "sound:                no", ""},
    {{"check", "@cube.stl", "@open.stl"}, 3, "boundary edges:       4", ""},
    {{"check", "@open.stl", "@missing.stl"}, 1, "boundary edges", "missing.stl"},
    {{"convert", "@cube.stl", "@out.stl"}, 0, "", ""},
    {{"convert", "@missing.stl", "@out.stl"}, 1, "", "missing.stl"},
    {{"repair", "@open.stl"}, 2, "", "-o OUT or --dry-run is required"},
    {{"repair", "--dry-run", "-o", "@out.stl", "@open.stl"}, 2, "", "excludes"},
    {{"repair", "--ascii", "--binary", "@open.stl", "-o", "@out.stl"}, 2, "", "excludes"},
    {{"repair", "--max-hole-edges", "1001", "@open.stl", "--dry-run"}, 2, "", "stltool: "},
    {{"repair", "--tolerance", "-1", "@open.stl", "--dry-run"}, 2, "", "stltool: "},
    {{"repair", "@missing.stl", "-o", "@out.stl"}, 1, "", "missing.stl"},
    {{"repair", "--dry-run", "@open.stl"}, 0, "holes filled:                1", ""},
    {{"repair", "--dry-run", "--max-hole-edges", "3", "@open.stl"},
     3,
     "boundary edges:              4",
     ""},
};

// Turns "@cube.stl" into the test directory followed by "cube.stl". The name is appended as is, so
// the directory must end in a separator; other arguments pass through unchanged.
std::vector<std::string> withPaths(const std::vector<std::string>& args,
                                   const std::string& directory) {
    std::vector<std::string> result;
    for (const std::string& arg : args)
        result.push_back(arg[0] == '@' ? directory + arg.substr(1) : arg);
    return result;
}

TEST(StlToolUsage, EveryExitStatusWithItsOutput) {
    const std::string directory = makeTestDirectory();
    writeIn(directory, "cube.stl", binaryOf(fixtures::cubeFacets(1.0f)));
    writeIn(directory, "open.stl", binaryOf(openCube()));
    for (const ExitCase& exitCase : exitCases) {
        const std::vector<std::string> args = withPaths(exitCase.args, directory);
        std::string command;
        // The trace shows the arguments as the table has them, with "@" names, so a failure can be
        // matched to its row.
        for (const std::string& arg : exitCase.args) command += arg + " ";
        SCOPED_TRACE(command);
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitStatus, exitCase.status);
        // An empty expectation is strict: the stream must hold nothing at all, so stray output on
        // a successful run fails too.
        if (*exitCase.outHas) {
            EXPECT_NE(run.out.find(exitCase.outHas), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out, "");
        }
        if (*exitCase.errHas) {
            // Error text must start with the tool's name, even where the row only looks for a
            // piece further on.
            EXPECT_EQ(run.err.rfind("stltool: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(exitCase.errHas), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

// Every number is read as a decimal and checked as the float it becomes: a
// value that would write NaN or infinite coordinates is a usage error.
TEST(StlToolUsage, NumericOptionsAreCheckedAfterConversion) {
    const std::string directory = makeTestDirectory();
    const std::string cube = writeIn(directory, "cube.stl", binaryOf(fixtures::cubeFacets(1.0f)));
    const std::string scaleRule = "--scale: must be a finite number > 0";
    const std::string translateRule = "--translate: must be three finite numbers X,Y,Z";
    // The values cover both ends of the float range: 3.4e38 lies just below the largest float,
    // about 3.4028e38, and is taken, while 1e39 becomes infinite and 1e-50 becomes zero, which
    // breaks the "> 0" rule. Hexadecimal, leading blanks and trailing letters are refused as well.
    const struct {
        std::vector<std::string> option;
        std::string message;  // "" when the value is taken
    } cases[] = {
        {{"--scale", "nan"}, scaleRule},
        {{"--scale", "inf"}, scaleRule},
        {{"--scale", "1e39"}, scaleRule},  // finite as a double, not as a float
        {{"--scale", "0x10"}, scaleRule},
        {{"--scale", "2abc"}, scaleRule},
        {{"--scale", " 2"}, scaleRule},
        {{"--scale", "-0"}, scaleRule},
        {{"--scale", "1e-50"}, scaleRule},  // zero as a float
        {{"--translate", "nan,0,0"}, translateRule},
        {{"--translate", "inf,0,0"}, translateRule},
        {{"--translate", "0,1e39,0"}, translateRule},
        {{"--translate", "0,0,0x1"}, translateRule},
        {{"--scale", "1.5"}, ""},
        {{"--scale", "3.4e38", "--translate", "-1.5,0,1e-3"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"convert", cube, directory + "out.stl"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        // Reads the first two entries, so each case needs at least an option and its value.
        SCOPED_TRACE(c.option[0] + " " + c.option[1]);
        const ToolRun run = runTool(args);
        if (c.message.empty()) {
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.exitStatus, 2);
            // The whole of standard error is compared, so a second message or a different hint
            // would fail.
            EXPECT_EQ(run.err,
                      "stltool: " + c.message + "\nRun with --help for more information.\n");
        }
    }
}

TEST(StlToolUsage, VersionIsTheProjectVersion) {
    const ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    // Equality, not a search: the version line must be all that is printed.
    EXPECT_EQ(run.out, std::string("stltool ") + stlviewVersion + "\n");
}

// The path once, in front, then the step and the system's reason.
TEST(StlToolUsage, FileErrorsNameThePathOnceAndTheReason) {
    const std::string directory = makeTestDirectory();
    // The folder without its trailing separator, which Windows' command-line
    // quoting would take for an escape.
    const std::string folder = directory.substr(0, directory.size() - 1);
    // A case with an empty reason is checked only up to the colon before the reason; the others
    // are compared to the end of the line.
    struct Case {
        std::string path;
        std::string reason;  // "" where platforms differ
    };
    const Case cases[] = {
        {directory + "missing.stl", "No such file or directory"},
#ifdef _WIN32
        {folder, ""},
#else
        {folder, "Is a directory"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ToolRun run = runTool({"info", c.path});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, "");
        // The path stands once in this prefix. Where the reason is known, the full comparison
        // below also proves that the path is not repeated after it.
        const std::string start = "stltool: " + c.path + ": cannot open for reading: ";
        EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
        if (!c.reason.empty()) {
            EXPECT_EQ(run.err, start + c.reason + "\n");
        }
    }
}

#ifndef _WIN32

// Results that do not arrive fail the run, whatever printed them.
TEST(StlToolUsage, OutputThatDoesNotArriveIsAWriteError) {
    const std::string directory = makeTestDirectory();
    const std::string cube = writeIn(directory, "cube.stl", binaryOf(fixtures::cubeFacets(1.0f)));
    struct Target {
        ToolStart::Output output;
        const char* reason;
    };
    // Each way of losing the output has its own system error, and the reason must reach standard
    // error, which stays collected in all three cases.
    const Target targets[] = {{ToolStart::Output::full, "No space left on device"},
                              {ToolStart::Output::closed, "Bad file descriptor"},
                              {ToolStart::Output::brokenPipe, "Broken pipe"}};
    // The commands cover a text report, JSON for two files, and the help and version texts, so
    // three targets make twelve runs.
    const std::vector<std::string> commands[] = {
        {"info", cube}, {"check", "--json", cube, cube}, {"--help"}, {"--version"}};
    for (const Target& target : targets) {
        for (const std::vector<std::string>& command : commands) {
            // The number is the position in the Output enum: closed is 1, full is 2 and brokenPipe
            // is 3.
            SCOPED_TRACE(command[0] + " to output " + std::to_string(int(target.output)));
            ToolStart start;
            start.output = target.output;
            const ToolRun run = runTool(command, start);
            // This holds for --help and --version too, which end with 0 when their text arrives.
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.err, std::string("stltool: write error: ") + target.reason + "\n");
        }
    }
}

// A name that would drive the terminal is shown escaped to people, in error
// lines, reports and the progress line, and kept whole in JSON, where a byte
// that is not UTF-8 becomes a lone surrogate.
TEST(StlToolUsage, NamesAreShownEscapedAndKeptWholeInJson) {
    const std::string directory = makeTestDirectory();
    // The name holds an escape sequence that clears the screen, a newline that could start a false
    // line, and byte 0xFF, which never occurs in UTF-8.
    const std::string name = "clear\033[2J\nforged\377.stl";
    // The doubled backslashes make this plain text: the escape byte, for instance, is shown as the
    // four characters \033.
    const std::string shown = "clear\\033[2J\\nforged\\377.stl";
    const std::string cube = writeIn(directory, name, binaryOf(fixtures::cubeFacets(1.0f)));
    const std::string missing = directory + "gone\033[2J.stl";

    const ToolRun text = runTool({"info", cube});
    EXPECT_EQ(text.out.rfind(directory + shown + "\n", 0), 0u) << text.out;

    ToolStart onTerminal;
    onTerminal.errOnTerminal = true;
    // Progress and error lines share the terminal, so the checks below search for pieces instead
    // of comparing the whole text.
    const ToolRun progress = runTool({"info", cube, missing}, onTerminal);
    EXPECT_NE(progress.err.find("] " + directory + shown), std::string::npos) << progress.err;
    EXPECT_NE(
        progress.err.find("stltool: " + directory + "gone\\033[2J.stl: cannot open for reading: "),
        std::string::npos)
        << progress.err;
    // Both names contain this raw sequence, so one unescaped print of either would be caught here.
    EXPECT_EQ(progress.err.find("\033[2J"), std::string::npos) << progress.err;

    const ToolRun json = runTool({"info", "--json", missing, cube});
    EXPECT_EQ(json.out.rfind("{\"file\":\"" + directory +
                                 "gone\\u001b[2J.stl\",\"error\":\"cannot open for reading: "
                                 "No such file or directory\"}\n{\"file\":\"" +
                                 directory + "clear\\u001b[2J\\u000aforged\\udcff.stl\",",
                             0),
              0u)
        << json.out;
}

#endif

}  // namespace
