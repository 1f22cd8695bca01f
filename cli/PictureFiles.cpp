#include "PictureFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshFormat.h>
#include <stlmesh/StlModel.h>

#include "ExitCode.h"
#include "ModelFrame.h"
#include "PngFile.h"
#include "StrictNumbers.h"

using stlmesh::MeshFormat;
using stlmesh::meshFormatOfPath;
using stlmesh::readMeshFile;
using stlmesh::StlModel;

namespace {

// The mean longest edge of the model's triangles, in model units.
double meanLongestEdge(const StlModel& model) {
    const float* vertices = model.vertexData();
    const uint32_t* indices = model.indexData();
    double sum = 0.0;
    for (uint32_t t = 0; t < model.triangleCount(); ++t) {
        double longest = 0.0;
        for (int edge = 0; edge < 3; ++edge) {
            const float* a = vertices + 3 * size_t(indices[3 * t + uint32_t(edge)]);
            const float* b = vertices + 3 * size_t(indices[3 * t + uint32_t(edge + 1) % 3]);
            const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            longest = std::max(longest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        sum += longest;
    }
    return model.triangleCount() == 0 ? 0.0 : sum / model.triangleCount();
}

// Splats as wide as the gap a sample leaves between its corners: the file's
// triangles' edge (the sample's, as drawn at the model's distance), times the
// root of the triangles skipped per one kept. From 1 to 8 pixels.
int splatSizeFor(const RenderOptions& options, const StlModel& sample, double spread) {
    const ModelFrame frame = computeModelFrame(sample.bounds());
    // The viewer's framing: 60 degrees of height (tan 30 degrees is
    // 1 / sqrt(3)) at twice the radius.
    const double pixelsPerUnit = options.height * std::sqrt(3.0) / (2.0 * frame.viewDistance);
    const double gap = meanLongestEdge(sample) * pixelsPerUnit * std::sqrt(spread);
    return std::isfinite(gap) ? std::clamp(int(std::ceil(gap)), 1, 8) : 1;
}

// The whole model, or a sample of an STL file larger than the portion; both
// read by the library. The other formats have no sampled read.
bool readModel(ToolStreams& streams, const std::string& inPath, const ModelPortion& portion,
               StlModel& model, double& spread) {
    spread = 1.0;
    MeshFormat format = MeshFormat::stl;
    meshFormatOfPath(inPath, format);
    const bool read = portion.maxTriangles == 0 || format != MeshFormat::stl
                          ? readMeshFile(model, inPath.c_str())
                          : model.readSample(inPath.c_str(), portion.maxTriangles, spread);
    if (!read) reportFileError(streams.err, inPath, model.errorText());
    return read;
}

}  // namespace

int writePicture(ToolStreams& streams, OffscreenRenderer& renderer, const std::string& inPath,
                 const std::string& outPath, const RenderOptions& options,
                 const ModelPortion& portion) {
    StlModel model;
    double spread = 1.0;
    if (!readModel(streams, inPath, portion, model, spread)) return kExitFileError;
    RenderOptions drawnOptions = options;
    if (spread > 1.0 && options.style == PolygonStyle::fill)
        drawnOptions.splatSize = splatSizeFor(options, model, spread);
    RgbaImage picture;
    if (!renderer.render(model, drawnOptions, picture)) {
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
    const size_t cross = text.find('x');
    uint64_t w = 0, h = 0;
    if (cross == std::string::npos || !parseWholeNumber(text.substr(0, cross), w) ||
        !parseWholeNumber(text.substr(cross + 1), h)) {
        return "the size is WIDTHxHEIGHT in pixels, such as 800x600";
    }
    const uint64_t largest = uint64_t(largestPictureSide);
    if (w < 1 || h < 1 || w > largest || h > largest)
        return "each side is from 1 to " + std::to_string(largestPictureSide) + " pixels";
    width = int(w);
    height = int(h);
    return "";
}
