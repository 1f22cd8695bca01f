// The P key: the window's picture, overlay included, in the next free
// stlview-NNNN.png of the working directory.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

#include "AppState.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "Screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace glTestWindow;

// Runs the test in a fresh working directory of its own.
class InFreshFolder {
public:
    // Empties the folder before entering it, so pictures left by an earlier run cannot take up
    // names the test expects to be free.
    InFreshFolder() : previous(fs::current_path()) {
        const fs::path folder = fs::path(testing::TempDir()) / "stlview-screenshots";
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    // Goes back even when an ASSERT returns from the test early, so later tests keep their
    // relative paths.
    ~InFreshFolder() { fs::current_path(previous); }

private:
    fs::path previous;
};

// Four digits are a minimum width, not a limit: 42 is padded to 0042, while 12345 keeps all five
// digits.
TEST(Screenshot, NamesCountUpWithFourDigitsAtLeast) {
    EXPECT_EQ(screenshotName(1), "stlview-0001.png");
    EXPECT_EQ(screenshotName(42), "stlview-0042.png");
    EXPECT_EQ(screenshotName(12345), "stlview-12345.png");
}

TEST(Screenshot, PWritesTheWindowsFrameToTheNextFreeNameAndPrintsIt) {
    InFreshFolder folder;
    resetViewerOnTurnedCube();
    // Takes the first name, so the key must skip to 0002 and leave these bytes as they are.
    std::ofstream("stlview-0001.png") << "taken";

    testing::internal::CaptureStdout();
    handleKey(appState, 'p');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "stlview-0002.png\n");
    // Read without drawing another frame, so the file is compared with the pixels the key left in
    // the back buffer.
    const Image frame = Image::readBackBuffer();

    std::ifstream taken("stlview-0001.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "taken");
    int width = 0, height = 0, channels = 0;
    unsigned char* png = stbi_load("stlview-0002.png", &width, &height, &channels, 0);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(width, frame.width);
    EXPECT_EQ(height, frame.height);
    // The loop below steps three bytes a pixel, so any other channel count must end the test here.
    ASSERT_EQ(channels, 3);
    int differences = 0, whiteTopRows = 0;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = png + (size_t(row) * size_t(width) + size_t(x)) * 3;
            // PNG rows run from the top and the frame's from the bottom: at height 500, row 0 is
            // compared with y 499.
            const Pixel& shown = frame.at(x, height - 1 - row);
            differences += p[0] != shown.r || p[1] != shown.g || p[2] != shown.b;
            whiteTopRows += row < 30 && isWhite({p[0], p[1], p[2]});
        }
    }
    stbi_image_free(png);
    EXPECT_EQ(differences, 0);
    EXPECT_GT(whiteTopRows, 50) << "the status lines belong to the picture";

    testing::internal::CaptureStdout();
    // The capital letter works too, and 0002 now exists, so the next name is 0003.
    handleKey(appState, 'P');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "stlview-0003.png\n");
}

}  // namespace
