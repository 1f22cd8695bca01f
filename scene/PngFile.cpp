#include "PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

// This is the one translation unit that compiles stb_image_write's code; the
// picture is encoded in memory, so its file functions are left out.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

unsigned long processId() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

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

bool writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Moves the finished temporary file to its name; with `keep` an existing file
// of that name wins (link fails, MoveFileEx without the replace flag fails).
bool publish(const std::string& temporary, const std::string& path, ExistingFile existing) {
#if defined(_WIN32)
    const DWORD flags = existing == ExistingFile::replace ? MOVEFILE_REPLACE_EXISTING : 0;
    return MoveFileExA(temporary.c_str(), path.c_str(), flags) != 0;
#else
    if (existing == ExistingFile::replace) return std::rename(temporary.c_str(), path.c_str()) == 0;
    if (link(temporary.c_str(), path.c_str()) != 0) return false;
    std::remove(temporary.c_str());
    return true;
#endif
}

}  // namespace

bool writePngFile(const std::string& path, const RgbaImage& image, bool withAlpha,
                  ExistingFile existing, std::string& error) {
    const std::vector<unsigned char> png = encodePng(image, withAlpha);
    if (png.empty()) {
        error = "cannot encode the picture as PNG";
        return false;
    }
    // Beside the target, so the rename never crosses a file system; named
    // for the process, so two writers of one path never share it.
    const std::string temporary = path + ".tmp-" + std::to_string(processId());
    if (!writeWholeFile(temporary, png) || !publish(temporary, path, existing)) {
        error = std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
