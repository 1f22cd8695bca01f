#include "StlTool.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <string>
#include <vector>

#include <stlmesh/Version.h>

#include "ExitCode.h"
#include "Subcommand.h"

using stlmesh::stlviewVersion;

namespace {

std::string usageErrorText(const CLI::App*, const CLI::Error& error) {
    return std::string("stltool: ") + error.what() + "\nRun with --help for more information.\n";
}

int parseAndRun(int argc, const char* const* argv, ToolStreams& streams) {
    CLI::App app("Reads, checks and converts STL meshes, ASCII or binary.", "stltool");
    app.set_version_flag("--version", std::string("stltool ") + stlviewVersion);
    app.require_subcommand(1);
    app.failure_message(usageErrorText);
    app.footer(exitCodeHelp());
    std::vector<std::pair<CLI::App*, SubcommandRun>> commands;
    for (const Subcommand& subcommand : subcommands()) {
        CLI::App* command = app.add_subcommand(subcommand.name, subcommand.description);
        commands.emplace_back(command, subcommand.setUp(*command));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error, streams.out, streams.err);
        return status == 0 ? kExitSuccess : kExitUsageError;
    }
    for (auto& [command, run] : commands) {
        if (command->parsed()) return run(streams);
    }
    return kExitUsageError;
}

}  // namespace

int runStlTool(int argc, const char* const* argv, ToolStreams& streams) {
    try {
        return parseAndRun(argc, argv, streams);
    } catch (const std::exception& error) {
        streams.err << "stltool: " << error.what() << std::endl;
        return kExitFileError;
    }
}
