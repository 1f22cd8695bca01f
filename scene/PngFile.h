#pragma once

#include <string>

#include <stlmesh/AtomicFileWriter.h>

#include "RgbaImage.h"

// What writing does when the file already exists: replace it, or keep it
// and fail.
using ExistingFile = stlmesh::AtomicFileWriter::Existing;

// Writes `image` to `path` as an 8-bit PNG: RGBA when `withAlpha`, else RGB
// (alpha dropped). The picture is encoded in memory and written through
// AtomicFileWriter, so a reader never sees a partial picture, a failed write
// leaves nothing behind, and links, devices and FIFOs are treated as that
// header says. With ExistingFile::keep an existing `path` is never
// overwritten: the write then fails with the reason "File exists". Returns
// false with a line for people in `error` ("cannot write: No space left on
// device") on any failure.
bool writePngFile(const std::string& path, const RgbaImage& image, bool withAlpha,
                  ExistingFile existing, std::string& error);
