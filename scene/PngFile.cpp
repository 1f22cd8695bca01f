/*
 * Encodes a picture to PNG in memory, then writes it out through AtomicFileWriter. An empty byte
 * vector from encodePng is the sign of failure, so no file is opened unless the encoding worked.
 */
#include "PngFile.h"

#include <string>
#include <vector>

// This is the one translation unit that compiles stb_image_write's code; the
// picture is encoded in memory, so its file functions are left out.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

// stb's write callback: `context` is the vector that encodePng passes in, and each call adds to
// its end.
void appendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

std::vector<unsigned char> encodePng(const RgbaImage& image, bool withAlpha) {
    std::vector<unsigned char> rgb;
    const unsigned char* pixels = image.pixels.data();
    if (!withAlpha) {
        rgb.reserve(image.pixels.size() / 4 * 3);
        for (size_t i = 0; i < image.pixels.size(); i += 4)
            rgb.insert(rgb.end(), pixels + i, pixels + i + 3);
        // `pixels` now points into `rgb`, which is declared outside the block so that it lives
        // through the encoding.
        pixels = rgb.data();
    }
    const int channels = withAlpha ? 4 : 3;
    std::vector<unsigned char> png;
    if (stbi_write_png_to_func(appendBytes, &png, image.width, image.height, channels, pixels,
                               image.width * channels) == 0) {
        png.clear();
    }
    return png;
}

}  // namespace

bool writePngFile(const std::string& path, const RgbaImage& image, bool withAlpha,
                  ExistingFile existing, std::string& error) {
    const std::vector<unsigned char> png = encodePng(image, withAlpha);
    if (png.empty()) {
        error = "cannot encode the picture as PNG";
        return false;
    }
    stlmesh::AtomicFileWriter file;
    // The chain stops at the first step that fails, so commit runs only after a full write, and
    // errorText is read afterwards.
    if (file.open(path, stlmesh::AtomicFileWriter::Mode::binary, existing) &&
        file.write(png.data(), png.size()) && file.commit()) {
        return true;
    }
    error = file.errorText();
    return false;
}
