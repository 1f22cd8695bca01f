/*
 * Turns the command line into one exit status. The first argument is checked against the
 * subcommand table, then every subcommand is set up on the CLI11 app, the line is parsed, and the
 * run that belongs to the parsed command is called. Exceptions end here as a message, and the
 * output stream is checked last, since a lost result overrides whatever status the run gave.
 */
#include "StlTool.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <string>
#include <vector>

#include <stlmesh/ShownName.h>
#include <stlmesh/Version.h>

#include "ExitCode.h"
#include "Subcommand.h"

using stlmesh::shownName;
using stlmesh::stlviewVersion;

namespace {

std::string usageErrorText(const CLI::App*, const CLI::Error& error) {
    return std::string("stltool: ") + error.what() + "\nRun with --help for more information.\n";
}

// The first argument names the subcommand unless it is an option; one that
// names none is refused with the list of those there are.
bool namesAKnownSubcommand(int argc, const char* const* argv, ToolStreams& streams) {
    // No argument, or an option such as --help, is left to CLI11 to answer.
    if (argc < 2 || argv[1][0] == '-') return true;
    std::string known;
    for (const Subcommand& subcommand : subcommands()) {
        if (argv[1] == std::string(subcommand.name)) return true;
        known += (known.empty() ? "" : ", ") + std::string(subcommand.name);
    }
    streams.err << "stltool: unknown subcommand \"" << shownName(argv[1])
                << "\"; the subcommands are " << known << "\nRun with --help for more information."
                << std::endl;
    return false;
}

int parseAndRun(int argc, const char* const* argv, ToolStreams& streams) {
    if (!namesAKnownSubcommand(argc, argv, streams)) return kExitUsageError;
    CLI::App app("Reads, checks and converts STL meshes, ASCII or binary.", "stltool");
    app.set_version_flag("--version", std::string("stltool ") + stlviewVersion);
    // Exactly one subcommand must be given, so a successful parse leaves one command marked as
    // parsed for the loop below.
    app.require_subcommand(1);
    app.failure_message(usageErrorText);
    app.footer(exitCodeHelp());
    std::vector<std::pair<CLI::App*, SubcommandRun>> commands;
    // Each set-up runs before the parse, as CLI11 must know the options; its returned closure is
    // paired with the command to be found again afterwards.
    for (const Subcommand& subcommand : subcommands()) {
        CLI::App* command = app.add_subcommand(subcommand.name, subcommand.description);
        commands.emplace_back(command, subcommand.setUp(*command));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for --help and --version, with exit code 0; its various other codes
        // all become the one usage status.
        const int status = app.exit(error, streams.out, streams.err);
        return status == 0 ? kExitSuccess : kExitUsageError;
    }
    for (auto& [command, run] : commands) {
        if (command->parsed()) return run(streams);
    }
    return kExitUsageError;
}

}  // namespace

// Results that did not arrive make a failure of any run, --help and
// --version included.
int runStlTool(int argc, const char* const* argv, ToolStreams& streams) {
    // The status that remains when an exception cuts parseAndRun short.
    int status = kExitFileError;
    try {
        status = parseAndRun(argc, argv, streams);
    } catch (const std::exception& error) {
        streams.err << "stltool: " << error.what() << std::endl;
    }
    if (outputArrived(streams)) return status;
    streams.err << "stltool: write error: " << streams.outError << std::endl;
    return kExitFileError;
}
