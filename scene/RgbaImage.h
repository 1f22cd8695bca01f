#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture of 8-bit RGBA pixels, top row first, as image files store it.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes

    const uint8_t* at(int x, int y) const {
        return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// The current read buffer of the current context from (0, 0), width x height
// pixels, turned top row first (GL returns the bottom row first).
RgbaImage readFramebuffer(int width, int height);
