/*
 * Draws one mesh file into one PNG: the read and the renderer's start-up run side by side, then
 * the model is rendered into an image in memory and that image is written out. The spread, 1
 * unless a sampled read changes it, passes from the read to the choice of splat size. A step that
 * fails reports on the error stream and ends the picture there. The size parser is for the command
 * line and touches no file.
 */
#include "PictureFiles.h"

#include <atomic>
#include <cstdio>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshFormat.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/StlModel.h>

#include "ExitCode.h"
#include "PngFile.h"
#include "SplatSize.h"
#include "StrictNumbers.h"

using stlmesh::MeshFormat;
using stlmesh::meshFormatOfPath;
using stlmesh::readMeshFile;
using stlmesh::StlModel;

namespace {

// A portion that names no sample size is sampled at its limit: maxTriangles 500000 with
// sampledTriangles 0 asks for 500000.
uint32_t sampledTriangles(const ModelPortion& portion) {
    return portion.sampledTriangles == 0 ? portion.maxTriangles : portion.sampledTriangles;
}

// The whole model, or a sample of an STL file larger than the portion; both
// read by the library. The other formats have no sampled read.
bool readModel(ToolStreams& streams, const std::string& inPath, const ModelPortion& portion,
               StlModel& model, double& spread) {
    // Stays 1 for a whole read, which writePicture takes to mean that no splats are needed.
    spread = 1.0;
    MeshFormat format = MeshFormat::stl;
    meshFormatOfPath(inPath, format);
    const bool read = portion.maxTriangles == 0 || format != MeshFormat::stl
                          ? readMeshFile(model, inPath.c_str())
                          : model.readSample(inPath.c_str(), portion.maxTriangles,
                                             sampledTriangles(portion), spread);
    if (!read) reportFileError(streams.err, inPath, model.errorText());
    return read;
}

}  // namespace

int writePicture(ToolStreams& streams, OffscreenRenderer& renderer, const std::string& inPath,
                 const std::string& outPath, const RenderOptions& options,
                 const ModelPortion& portion) {
    StlModel model;
    double spread = 1.0;
    bool read = false;
    std::atomic<bool> readDone{false};
    // The GL's start-up (loading the driver, compiling its programs) takes
    // about as long as reading a million triangles; both run at once.
    stlmesh::runTogether(
        [&] {
            read = readModel(streams, inPath, portion, model, spread);
            // Set whether or not the read succeeded; the other task is handed this flag while the
            // read may still be running, hence the atomic.
            readDone = true;
        },
        [&] { renderer.prepare(options, readDone); });
    if (!read) return kExitFileError;
    // The splat size goes into a copy: the caller may draw several files with the same options,
    // and one file's splats must not reach the next.
    RenderOptions drawnOptions = options;
    if (spread > 1.0 && options.style == PolygonStyle::fill)
        drawnOptions.splatSize = splatSizeFor(model, spread, options.height);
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
    // "800x600" splits into "800" and "600". In "800x600x2" the second part is "600x2", which
    // parseWholeNumber refuses, as it does the empty part of "800x".
    if (cross == std::string::npos || !parseWholeNumber(text.substr(0, cross), w) ||
        !parseWholeNumber(text.substr(cross + 1), h)) {
        return "the size is WIDTHxHEIGHT in pixels, such as 800x600";
    }
    const uint64_t largest = uint64_t(largestPictureSide);
    // Compared in 64 bits, before the narrowing to int, so that a huge side such as 4294967297 is
    // refused rather than wrapped into range.
    if (w < 1 || h < 1 || w > largest || h > largest)
        return "each side is from 1 to " + std::to_string(largestPictureSide) + " pixels";
    // Written only once both sides have passed, so a refused text leaves the caller's values as
    // they were.
    width = int(w);
    height = int(h);
    return "";
}
