#include <CLI/CLI.hpp>
#include <memory>

#include "ExitCode.h"
#include "FilesInOrder.h"
#include "ProgressLine.h"
#include "StlModel.h"
#include "Subcommand.h"

namespace {

struct ConvertOptions {
    std::string inPath;
    std::string outPath;
    bool ascii = false;
    bool binary = false;
    float scale = 1.0f;
    std::vector<float> translation;
};

// Scales about the origin, then moves: p' = scale * p + translation. The
// writers turn normals by the same matrix without its translation.
Matrix4 transformOf(const ConvertOptions& options) {
    Matrix4 m{};
    m[0] = m[5] = m[10] = options.scale;
    m[15] = 1.0f;
    if (options.translation.size() == 3) {
        m[12] = options.translation[0];
        m[13] = options.translation[1];
        m[14] = options.translation[2];
    }
    return m;
}

bool isMoved(const ConvertOptions& options) {
    return options.scale != 1.0f || !options.translation.empty();
}

// The read, with a progress line on a terminal when it takes over a second.
bool readModel(ToolStreams& streams, const std::string& path, StlModel& model) {
    ProgressLine progress(streams.err, streams.errIsTerminal, 1);
    bool read = false;
    forEachFileInOrder<bool>(
        1, 1, [&](size_t) { return model.read(path.c_str()); },
        [&](size_t, bool& result) { read = result; }, [&](size_t) { progress.show(0, path); });
    return read;
}

int convert(ToolStreams& streams, const ConvertOptions& options) {
    StlModel model;
    if (!readModel(streams, options.inPath, model)) {
        reportFileError(streams.err, options.inPath, model.getErrorMessage());
        return kExitFileError;
    }
    const bool binary = options.binary || (!options.ascii && model.fileFacts().ascii);
    const Matrix4 transform = transformOf(options);
    if (!model.save(options.outPath.c_str(), binary, isMoved(options) ? &transform : nullptr)) {
        reportFileError(streams.err, options.outPath, model.getErrorMessage());
        return kExitFileError;
    }
    return kExitSuccess;
}

}  // namespace

SubcommandRun setUpConvert(CLI::App& command) {
    auto options = std::make_shared<ConvertOptions>();
    command.add_option("IN", options->inPath, "STL file to read")->required();
    command.add_option("OUT", options->outPath, "STL file to write (replaced as a whole)")
        ->required();
    CLI::Option* ascii = command.add_flag("--ascii", options->ascii, "Write ASCII STL");
    command.add_flag("--binary", options->binary, "Write binary STL")->excludes(ascii);
    command.add_option("--scale", options->scale, "Scale positions about the origin by S (> 0)")
        ->type_name("S")
        ->check(CLI::PositiveNumber);
    command.add_option("--translate", options->translation, "Then move positions by X,Y,Z")
        ->type_name("X,Y,Z")
        ->delimiter(',')
        ->expected(3);
    command.footer(
        "Without --ascii or --binary, OUT gets the other encoding of IN. OUT is written to a\n"
        "temporary file beside it and renamed over it only once complete, so a failed write\n"
        "leaves OUT as it was, and IN may be OUT.");
    return [options](ToolStreams& streams) { return convert(streams, *options); };
}
