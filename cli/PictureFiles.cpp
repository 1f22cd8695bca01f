#include "PictureFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ExitCode.h"
#include "ModelReport.h"
#include "PngFile.h"
#include "StlFileFacts.h"
#include "StlModel.h"
#include "TriangleSample.h"

namespace {

// A sample keeps the thumbnail's time bounded on huge files. ASCII text
// short enough to hold the sample is read whole by the library instead.
bool readsWhole(const std::string& path, const ModelPortion& portion) {
    if (portion.maxTriangles == 0) return true;
    const StlFileFacts facts = probeStlFile(path);
    return facts.ascii && facts.sizeBytes <= asciiPrefixBytes(portion.maxTriangles);
}

// The mean longest edge of the sample's triangles, in model units.
double meanLongestEdge(const TriangleSample& sample) {
    const std::vector<float>& v = sample.interleaved;
    double sum = 0.0;
    for (size_t t = 0; t + 18 <= v.size(); t += 18) {
        double longest = 0.0;
        for (int edge = 0; edge < 3; ++edge) {
            const size_t a = t + size_t(edge) * 6, b = t + size_t((edge + 1) % 3) * 6;
            const double dx = v[a] - v[b], dy = v[a + 1] - v[b + 1], dz = v[a + 2] - v[b + 2];
            longest = std::max(longest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        sum += longest;
    }
    return sample.triangleCount() == 0 ? 0.0 : sum / sample.triangleCount();
}

// Splats as wide as the gap a stride sample leaves between its corners: the
// file's triangles' edge (the sample's, as drawn at the model's distance),
// times the root of the triangles skipped per one kept. From 1 to 8 pixels.
int splatSizeFor(const RenderOptions& options, const TriangleSample& sample) {
    const ModelFrame frame = computeModelFrame(sample.box);
    // The viewer's framing: 60 degrees of height (tan 30 degrees is
    // 1 / sqrt(3)) at twice the radius.
    const double pixelsPerUnit = options.height * std::sqrt(3.0) / (2.0 * frame.viewDistance);
    const double gap = meanLongestEdge(sample) * pixelsPerUnit * std::sqrt(sample.spread);
    return std::isfinite(gap) ? std::clamp(int(std::ceil(gap)), 1, 8) : 1;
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
    if (sample.spread > 1.0 && options.style == PolygonStyle::fill)
        sampled.splatSize = splatSizeFor(options, sample);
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
