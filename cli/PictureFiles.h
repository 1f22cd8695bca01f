#pragma once

#include <cstdint>
#include <string>

#include "OffscreenRenderer.h"
#include "RenderOptions.h"
#include "ToolStreams.h"

// How much of a model a picture draws.
struct ModelPortion {
    // 0: every triangle; otherwise about this many at most, sampled from
    // the file by the library (StlModel::readSample).
    uint32_t maxTriangles = 0;
    // The sample of a file too large to draw whole; 0 for maxTriangles.
    uint32_t sampledTriangles = 0;
};

// Reads the STL file `inPath`, draws it with `options` and writes the PNG
// `outPath` (RGBA when the background is not opaque, else RGB), replacing it
// as a whole. Reports a failure as "stltool: PATH: MESSAGE" and returns the
// exit status: kExitSuccess, or kExitFileError when the model cannot be read
// (no PNG is then written), no offscreen context can be had, or the PNG
// cannot be written (nothing is then left behind).
int writePicture(ToolStreams& streams, OffscreenRenderer& renderer, const std::string& inPath,
                 const std::string& outPath, const RenderOptions& options,
                 const ModelPortion& portion);

// Parses "WxH" with both sides from 1 to largestPictureSide; returns the
// error text for a usage message, empty on success.
std::string parsePictureSize(const std::string& text, int& width, int& height);
