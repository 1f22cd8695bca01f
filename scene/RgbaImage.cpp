/*
 * Reads the framebuffer into a picture, reversing the order of its rows.
 */
#include "RgbaImage.h"

#include <cstring>

#include "PlatformGl.h"

RgbaImage readFramebuffer(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * size_t(height));
    // Rows are packed without padding, as the rowBytes arithmetic expects; the setting stays in
    // the context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.pixels.resize(bottomUp.size());
    for (int row = 0; row < height; ++row) {
        // With height 3, row 0 comes from row 2 of the GL's order.
        std::memcpy(&image.pixels[size_t(row) * rowBytes],
                    &bottomUp[size_t(height - 1 - row) * rowBytes], rowBytes);
    }
    return image;
}
