/*
 * Binds the options of one command to a shared request and returns a closure that draws every
 * input file of that request. Values are checked while the command line is parsed; the rule that
 * ties the outputs to the number of inputs is checked when the closure runs. Drawing first settles
 * the render options and all output paths, then sends the files one after another through a single
 * renderer. The closure keeps the request alive but only points at CLI11's option objects, so it
 * has to run while the CLI::App exists.
 */
#include <CLI/CLI.hpp>
#include <map>
#include <memory>

#include "CheckedOptions.h"
#include "ExitCode.h"
#include "PictureFiles.h"
#include "Subcommand.h"
#include "Utf8Path.h"

namespace {

// Holds both the parsed text and the options made from it. CLI11 writes straight into these
// fields, so the request must stay at one address from set-up to run.
struct RenderRequest {
    std::vector<std::string> inPaths;
    std::string outPath;
    std::string outFolder;
    std::string size = "800x600";
    std::string view;
    std::string background;  // empty: the soft background
    bool noColor = false;
    // Owned by the CLI::App and set by addViewOptions; applyNamedView reads both without a null
    // check, so the set-up must come first.
    const CLI::Option* tilt = nullptr;  // given, the view is no longer iso
    const CLI::Option* turn = nullptr;
    RenderOptions options;
    ModelPortion portion;
};

// Any direction is within a turn either way.
const FloatRule kDegrees = {-360.0f, 360.0f, false, "a number of degrees from -360 to 360"};

// DIR/NAME.png for IN = .../NAME.stl.
std::string pictureInFolder(const std::string& folder, const std::string& inPath) {
    // Only the last extension goes: "parts/a.b.stl" with folder "out" gives "out/a.b.png".
    const std::filesystem::path name = utf8Path(inPath).stem();
    return (utf8Path(folder) / name).u8string() + ".png";
}

// Without a named view or angles the picture is the iso view.
void applyNamedView(RenderRequest& request) {
    // The count, not the value, tells whether an angle was given: --tilt 0 is a choice too, and
    // the empty view name then goes through instead of "iso".
    const bool anglesGiven = request.tilt->count() > 0 || request.turn->count() > 0;
    applyNamedView(request.view.empty() && !anglesGiven ? "iso" : request.view, request.options);
}

int render(ToolStreams& streams, RenderRequest& request) {
    RenderOptions& options = request.options;
    // The result is not looked at, since the option's check has already run the same parser on the
    // text and the default is a valid size. The colour below is likewise checked during parsing.
    parsePictureSize(request.size, options.width, options.height);
    options.look = PictureLook::presentation;
    options.softBackground = request.background.empty();
    options.facetColors = !request.noColor;
    parseColor(request.background, options.background);
    applyNamedView(request);
    // Every output path is worked out before the first picture, so that the check below sees the
    // whole set and a refusal comes before anything is drawn.
    std::vector<std::string> outPaths;
    for (const std::string& inPath : request.inPaths) {
        outPaths.push_back(request.outFolder.empty() ? request.outPath
                                                     : pictureInFolder(request.outFolder, inPath));
    }
    if (!outputTargetsAreSafe(streams.err, request.inPaths, outPaths)) return kExitUsageError;
    // One renderer serves all the files, so its start-up work can be shared between pictures.
    OffscreenRenderer renderer;
    int status = kExitSuccess;
    for (size_t i = 0; i < outPaths.size(); ++i) {
        const int fileStatus = writePicture(streams, renderer, request.inPaths[i], outPaths[i],
                                            options, request.portion);
        // A failed file does not stop the others, and a later success does not clear the failure:
        // the last status that was not success is returned.
        if (fileStatus != kExitSuccess) status = fileStatus;
    }
    return status;
}

// CLI11 takes an empty string from a validator as acceptance and any other as the error text,
// which is just what parsePictureSize returns. The parsed sides are dropped here; render parses
// the text again.
CLI::Validator pictureSizeCheck() {
    return CLI::Validator(
        [](std::string& text) {
            int width = 0, height = 0;
            return parsePictureSize(text, width, height);
        },
        "WxH");
}

// parseColor answers with a bool, so it is turned into CLI11's form: empty for a good colour, else
// the message.
CLI::Validator colorCheck() {
    return CLI::Validator(
        [](std::string& text) {
            Rgba color{};
            return parseColor(text, color)
                       ? std::string()
                       : "a colour is black, white, grey, transparent, #RRGGBB or #RRGGBBAA";
        },
        "COLOR");
}

void addModeOption(CLI::App& command, RenderRequest& request) {
    std::vector<std::pair<std::string, PolygonStyle>> modes;
    for (const NamedMode& mode : namedModes()) modes.emplace_back(mode.name, mode.style);
    addChoiceOption(command, "--mode", request.options.style, "fill, wire or points (default fill)",
                    modes)
        ->type_name("MODE");
}

void addViewOptions(CLI::App& command, RenderRequest& request) {
    std::vector<std::pair<std::string, std::string>> views;
    // Each name stands for itself, as the request keeps the view as text until render applies it.
    for (const NamedView& view : namedViews()) views.emplace_back(view.name, view.name);
    CLI::Option* view = addChoiceOption(command, "--view", request.view,
                                        "iso, front, back, left, right, top or bottom", views)
                            ->type_name("VIEW");
    // The angles exclude --view, so it has to be added before them. The option pointers are kept
    // for the count in applyNamedView.
    request.tilt = addFloatOption(command, "--tilt", request.options.tiltAngle,
                                  "Tilt in degrees (from above: > 0)", kDegrees)
                       ->type_name("DEG")
                       ->excludes(view);
    request.turn = addFloatOption(command, "--turn", request.options.turnAngle,
                                  "Turn in degrees about +Z", kDegrees)
                       ->type_name("DEG")
                       ->excludes(view);
}

}  // namespace

SubcommandRun setUpRender(CLI::App& command) {
    // Shared, because the options bound below refer to its fields after this function has
    // returned, and because a std::function needs a closure that can be copied.
    auto request = std::make_shared<RenderRequest>();
    command.add_option("IN", request->inPaths, "STL files to draw")->required();
    CLI::Option* out = command.add_option("-o,--output", request->outPath, "PNG file to write");
    command.add_option("--outdir", request->outFolder, "Write each IN to DIR/NAME.png")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory)
        ->excludes(out);
    command
        .add_option("--size", request->size,
                    "Picture size in pixels (default " + request->size + ")")
        ->check(pictureSizeCheck());
    addModeOption(command, *request);
    // The "!" makes --no-axes store false in the same field; without flag overrides, forms such as
    // --axes=false are refused.
    command
        .add_flag("--axes,!--no-axes", request->options.axesVisible,
                  "Draw the axes (default) or not")
        ->disable_flag_override();
    addViewOptions(command, *request);
    command.add_flag("--no-color", request->noColor,
                     "Draw every facet in the material's colour, not the file's colours");
    command
        .add_option("--background", request->background,
                    "A plain background colour (default a soft grey-blue gradient)")
        ->check(colorCheck());
    // The least accepted value is 1, so the 0 that means the whole model comes only from leaving
    // the option out.
    addWholeNumberOption(command, "--max-triangles", request->portion.maxTriangles,
                         "Draw an evenly spread sample of at most N triangles", 1, 100000000);
    command.footer(
        "The model is framed from its bounding box as the viewer frames it at start-up;\n"
        "without --view, --tilt or --turn it is seen from the front-right-top corner (iso).\n"
        "One IN is written to -o OUT.png; with --outdir, any number of files each to\n"
        "DIR/NAME.png. PNGs are written to a temporary file and renamed when complete.");
    return [request, out](ToolStreams& streams) {
        const bool oneOut = out->count() > 0;
        // True when both or neither of -o and --outdir are given, or when -o comes with several
        // files: with neither, false == false gives the usage error.
        if (oneOut == !request->outFolder.empty() || (oneOut && request->inPaths.size() != 1)) {
            streams.err << "stltool: render: give -o OUT.png for one IN, or --outdir DIR\n"
                           "Run with --help for more information."
                        << std::endl;
            return int(kExitUsageError);
        }
        return render(streams, *request);
    };
}
