#include "PictureFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ExitCode.h"
#include "PngFile.h"
#include "StlFileFacts.h"
#include "StlModel.h"
#include "TriangleSample.h"

namespace {

// A sample keeps the thumbnail's time bounded on huge files. ASCII text
// short enough to hold the sample is read whole by the library instead.
bool readsWhole(const std::string& path, const ModelPortion& portion) {
    if (portion.maxTriangles == 0) return true;
    const StlFileFacts facts = stlFileFacts(path);
    return facts.ascii && facts.sizeBytes <= asciiPrefixBytes(portion.maxTriangles);
}

// Splats big enough that the sample's corners, about half of them on faces
// turned to the viewer, still cover every pixel of a model that fills the
// picture; from 1 pixel (a million triangles at 256 x 256) to 8.
int splatSizeFor(const RenderOptions& options, uint32_t triangleCount) {
    const double pixelsPerCorner =
        double(options.width) * double(options.height) / (1.5 * std::max(triangleCount, 1u));
    return std::clamp(int(std::ceil(std::sqrt(pixelsPerCorner))), 1, 8);
}

bool renderWhole(ToolStreams& streams, OffscreenRenderer& renderer, const std::string& inPath,
                 const RenderOptions& options, RgbaImage& picture, bool& drawn) {
    StlModel model;
    if (!model.read(inPath.c_str())) {
        reportFileError(streams.err, inPath, model.getErrorMessage());
        return false;
    }
    drawn = renderer.render(model, options, picture);
    return true;
}

bool renderSample(ToolStreams& streams, OffscreenRenderer& renderer, const std::string& inPath,
                  const RenderOptions& options, uint32_t maxTriangles, RgbaImage& picture,
                  bool& drawn) {
    TriangleSample sample;
    std::string error;
    if (!readTriangleSample(inPath, maxTriangles, sample, error)) {
        reportFileError(streams.err, inPath, error);
        return false;
    }
    RenderOptions sampled = options;
    if (!sample.complete && options.style == PolygonStyle::fill)
        sampled.splatSize = splatSizeFor(options, sample.triangleCount());
    drawn = renderer.render(sample.source(), sample.box, sample.triangleCount(), sampled, picture);
    return true;
}

}  // namespace

int writePicture(ToolStreams& streams, OffscreenRenderer& renderer, const std::string& inPath,
                 const std::string& outPath, const RenderOptions& options,
                 const ModelPortion& portion) {
    RgbaImage picture;
    bool drawn = false;
    const bool read = readsWhole(inPath, portion)
                          ? renderWhole(streams, renderer, inPath, options, picture, drawn)
                          : renderSample(streams, renderer, inPath, options, portion.maxTriangles,
                                         picture, drawn);
    if (!read) return kExitFileError;
    if (!drawn) {
        streams.err << "stltool: no offscreen GL: " << renderer.error() << std::endl;
        return kExitFileError;
    }
    const bool withAlpha = options.background.a != 255;
    std::string error;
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
