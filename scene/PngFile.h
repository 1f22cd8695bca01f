#pragma once

#include <string>

#include "RgbaImage.h"

// What writing does when the file already exists.
enum class ExistingFile { replace, keep };

// Writes `image` to `path` as an 8-bit PNG: RGBA when `withAlpha`, else RGB
// (alpha dropped). The bytes go to a temporary file in the same folder, which
// is renamed to `path` only once it is complete, so a reader never sees a
// partial picture and a failed write leaves nothing behind. With
// ExistingFile::keep an existing `path` is never overwritten: the write then
// fails. Returns false with a message in `error` on any failure.
bool writePngFile(const std::string& path, const RgbaImage& image, bool withAlpha,
                  ExistingFile existing, std::string& error);
