#include "PictureFiles.h"

#include <cstdio>

#include "ExitCode.h"
#include "PngFile.h"
#include "StlFileFacts.h"
#include "StlModel.h"
#include "TriangleSample.h"

namespace {

// A sample keeps the thumbnail's time bounded on huge files. ASCII text
// short enough to hold the sample is read whole by the library instead.
bool readPortion(const std::string& path, const ModelPortion& portion, StlModel& model,
                 std::string& error) {
    const StlFileFacts facts = stlFileFacts(path);
    const bool whole = portion.maxTriangles == 0 ||
                       (facts.ascii && facts.sizeBytes <= asciiPrefixBytes(portion.maxTriangles));
    if (!whole) return readTriangleSample(path, portion.maxTriangles, model, error);
    if (model.read(path.c_str())) return true;
    error = model.getErrorMessage();
    return false;
}

}  // namespace

int writePicture(ToolStreams& streams, OffscreenRenderer& renderer, const std::string& inPath,
                 const std::string& outPath, const RenderOptions& options,
                 const ModelPortion& portion) {
    StlModel model;
    std::string error;
    if (!readPortion(inPath, portion, model, error)) {
        reportFileError(streams.err, inPath, error);
        return kExitFileError;
    }
    RgbaImage picture;
    if (!renderer.render(model, options, picture)) {
        streams.err << "stltool: no offscreen GL: " << renderer.error() << std::endl;
        return kExitFileError;
    }
    const bool withAlpha = options.background.a != 255;
    if (!writePngFile(outPath, picture, withAlpha, ExistingFile::replace, error)) {
        reportFileError(streams.err, outPath, error);
        return kExitFileError;
    }
    return kExitSuccess;
}

std::string parsePictureSize(const std::string& text, int& width, int& height) {
    char rest = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &rest) != 2) {
        return "the size is WIDTHxHEIGHT in pixels, such as 800x600";
    }
    if (width < 1 || height < 1 || width > largestPictureSide || height > largestPictureSide)
        return "each side is from 1 to " + std::to_string(largestPictureSide) + " pixels";
    return "";
}
