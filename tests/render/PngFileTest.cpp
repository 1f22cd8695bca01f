// PNG files as another program reads them back, and writes that fail
// without leaving anything behind.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

#include "PngFile.h"
#include "StlFixtures.h"

namespace {

namespace fs = std::filesystem;

// The pixel at (x, y) is x, y, x + y, 255 - x, so (36, 10) holds 36, 10, 46, 219 and swapped
// channels, rows or columns change the bytes. The casts would wrap above 255, which the sizes used
// here never reach.
RgbaImage gradient(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.insert(image.pixels.end(),
                                {uint8_t(x), uint8_t(y), uint8_t(x + y), uint8_t(255 - x)});
        }
    }
    return image;
}

// A folder of the test's own, empty.
fs::path freshFolder(const std::string& name) {
    // The ".d" keeps the folder apart from the file written under the plain name. remove_all
    // accepts a path that does not exist, so a first run and a repeated one both end with an empty
    // folder.
    const fs::path folder = fs::path(fixtures::writeFile(name, "")).string() + ".d";
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// directory_iterator promises no order, so callers compare a count or a single name. Subfolders
// are listed too, but not entered.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(PngFile, DecodesToTheSizeAndPixelsWritten) {
    const fs::path folder = freshFolder("png");
    const RgbaImage image = gradient(37, 11);  // rows not a multiple of four bytes
    for (bool withAlpha : {true, false}) {
        SCOPED_TRACE(withAlpha ? "RGBA" : "RGB");
        const std::string path = (folder / (withAlpha ? "a.png" : "b.png")).string();
        std::string error;
        ASSERT_TRUE(writePngFile(path, image, withAlpha, ExistingFile::replace, error)) << error;
        int width = 0, height = 0, channels = 0;
        // Asking for 0 channels keeps the file's own count, so channels tells whether alpha was
        // stored.
        unsigned char* decoded = stbi_load(path.c_str(), &width, &height, &channels, 0);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(width, 37);
        EXPECT_EQ(height, 11);
        ASSERT_EQ(channels, withAlpha ? 4 : 3);
        int wrong = 0;
        for (int i = 0; i < width * height; ++i) {
            // The source has four bytes a pixel in both passes, the decoded data only as many as
            // channels. For RGB, pixel 1 compares decoded[3..5] with pixels[4..6] and skips the
            // source's alpha.
            for (int c = 0; c < channels; ++c)
                wrong += decoded[i * channels + c] != image.pixels[i * 4 + c];
        }
        EXPECT_EQ(wrong, 0);
        stbi_image_free(decoded);
    }
    EXPECT_EQ(namesIn(folder).size(), 2u);  // no temporary file stays
}

TEST(PngFile, AFailedWriteLeavesNothingBehind) {
    const fs::path folder = freshFolder("fail");
    const std::string existing = (folder / "taken.png").string();
    // The temporary stream closes at the end of this statement, so "mine" is in the file before
    // the writer runs.
    std::ofstream(existing) << "mine";
    std::string error;

    // Keeping an existing file: the new picture was written in full and is
    // then refused, and the old file is untouched.
    EXPECT_FALSE(writePngFile(existing, gradient(4, 4), false, ExistingFile::keep, error));
    EXPECT_FALSE(error.empty());
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"taken.png"});

    // A folder that does not exist.
    error.clear();
    EXPECT_FALSE(writePngFile((folder / "missing" / "x.png").string(), gradient(4, 4), false,
                              ExistingFile::replace, error));
    EXPECT_FALSE(error.empty());
    // A "missing" folder created along the way would show up here as a second name.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"taken.png"});
}

TEST(PngFile, ReplacesAnExistingFileWhenAsked) {
    const fs::path folder = freshFolder("replace");
    const std::string path = (folder / "p.png").string();
    std::ofstream(path) << "old";
    std::string error;
    ASSERT_TRUE(writePngFile(path, gradient(3, 2), true, ExistingFile::replace, error)) << error;
    int width = 0, height = 0, channels = 0;
    // The three bytes "old" are no image header, so success here means the content was replaced.
    EXPECT_TRUE(stbi_info(path.c_str(), &width, &height, &channels));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"p.png"});
}

}  // namespace
