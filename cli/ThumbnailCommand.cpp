#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "CheckedOptions.h"
#include "ExitCode.h"
#include "PictureFiles.h"
#include "Subcommand.h"

namespace {

// Enough triangles that the files people keep (up to a million) are drawn
// whole, few enough that a huge file is drawn in about the time of one of
// those, within bounded memory.
const uint32_t defaultThumbnailTriangles = 1000000;

// A larger file is drawn from a sample of four triangles a pixel (at least
// 65536), whose corners cover the picture with splats of a pixel or two: at
// 256 pixels a sample of 262144 is read and drawn in half the time of one
// of a million, and looks the same.
uint32_t sampleForPicture(int size, uint32_t maxTriangles) {
    const uint64_t wanted = std::max<uint64_t>(4 * uint64_t(size) * uint64_t(size), 65536);
    return uint32_t(std::min<uint64_t>(wanted, maxTriangles));
}

struct ThumbnailRequest {
    int size = 256;
    std::string inPath;
    std::string outPath;
    ModelPortion portion{defaultThumbnailTriangles};
    bool noColor = false;
};

// Square, transparent, no axes, seen from the front-right-top corner; the
// viewer's framing makes the model's bounding sphere touch the edges.
RenderOptions thumbnailOptions(int size, bool facetColors) {
    RenderOptions options;
    options.width = options.height = size;
    options.axesVisible = false;
    options.background = {0, 0, 0, 0};
    options.look = PictureLook::presentation;
    // The cheaper smoothing for the many small pictures a file manager asks for.
    options.edgeSmoothing = EdgeSmoothing::supersample;
    options.facetColors = facetColors;
    applyNamedView("iso", options);
    return options;
}

}  // namespace

SubcommandRun setUpThumbnail(CLI::App& command) {
    auto request = std::make_shared<ThumbnailRequest>();
    addWholeNumberOption(
        command, "-s,--size", request->size,
        "Width and height in pixels (default " + std::to_string(request->size) + ")", 1,
        largestPictureSide)
        ->type_name("PIXELS");
    command.add_option("IN", request->inPath, "STL file to draw")->required();
    command.add_option("OUT", request->outPath, "PNG file to write")->required();
    addWholeNumberOption(command, "--max-triangles", request->portion.maxTriangles,
                         "Draw a file of up to N triangles whole (default " +
                             std::to_string(request->portion.maxTriangles) +
                             "), a larger one from an evenly spread sample, at most four "
                             "triangles a pixel",
                         1, 100000000);
    command.add_flag("--no-color", request->noColor,
                     "Draw every facet in the material's colour, not the file's colours");
    command.footer(
        "For file managers (packaging/stltool.thumbnailer): a square picture with a\n"
        "transparent background, drawn from a bounded sample of a large file so that even a\n"
        "file of gigabytes is drawn in about a second, in bounded memory.");
    return [request](ToolStreams& streams) {
        if (!outputTargetsAreSafe(streams.err, {request->inPath}, {request->outPath}))
            return int(kExitUsageError);
        ModelPortion portion = request->portion;
        portion.sampledTriangles = sampleForPicture(request->size, portion.maxTriangles);
        OffscreenRenderer renderer;
        return writePicture(streams, renderer, request->inPath, request->outPath,
                            thumbnailOptions(request->size, !request->noColor), portion);
    };
}
