// The defect view, read back from the viewer's real window.
#include <gtest/gtest.h>

#include <string>

#include "AppState.h"
#include "CubeFixture.h"
#include "DefectView.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "ModelReload.h"
#include "SceneRenderer.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

namespace {

using namespace glTestWindow;

bool isMagenta(const Pixel& p) {
    return p.r > 200 && p.g < 60 && p.b > 200;
}

bool isOrange(const Pixel& p) {
    return p.r > 200 && p.g > 90 && p.g < 160 && p.b < 60;
}

Image frameImage() {
    renderFrame();
    return Image::readBackBuffer();
}

std::string cubeFile(const char* name, std::vector<Facet> facets) {
    return fixtures::writeFile(name, StlEncoder::binary(facets, uint32_t(facets.size())));
}

// The cube without its facets 2 and 3 (one face): four open edges; and with
// every facet of the face that faces the camera reversed but one.
std::vector<Facet> openCube() {
    std::vector<Facet> facets = fixtures::cubeFacets(1.0f);
    facets.erase(facets.begin() + 2, facets.begin() + 4);
    return facets;
}

TEST(DefectView, EShowsTheOpenEdgesOverTheModelAndTheirCountAndHidesThemAgain) {
    resetViewer(cubeFile("open-cube.stl", openCube()));
    handleKey(appState, 'a');
    const Image plain = frameImage();
    const int w = plain.width, h = plain.height;
    EXPECT_EQ(countPixels(plain, 0, 0, w, h, isMagenta), 0);
    EXPECT_EQ(defectCountText(), nullptr);

    handleKey(appState, 'e');
    const Image shown = frameImage();
    EXPECT_GT(countPixels(shown, 0, 0, w, h, isMagenta), 50);
    ASSERT_NE(defectCountText(), nullptr);
    EXPECT_STREQ(defectCountText(), "Open edges: 4  Non-manifold edges: 0  Misoriented facets: 0");
    // The count line sits under the two status lines.
    EXPECT_GT(countPixels(shown, 0, h - 40, 200, h - 27, isWhite), 20);
    EXPECT_EQ(countPixels(plain, 0, h - 40, 200, h - 27, isWhite), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    handleKey(appState, 'E');
    EXPECT_EQ(frameImage().countDifferences(plain, 0), 0);
}

TEST(DefectView, FacetsWoundAgainstTheirNeighboursShowInOrange) {
    std::vector<Facet> facets = fixtures::cubeFacets(1.0f);
    for (Facet& facet : facets) {
        if (facet.normal.y > 0.5f || facet.normal.x > 0.5f || facet.normal.z > 0.5f)
            std::swap(facet.corners[1], facet.corners[2]);
    }
    // Three faces reversed, three not: one facet more to tip the majority.
    std::swap(facets[0].corners[1], facets[0].corners[2]);
    resetViewer(cubeFile("flipped-cube.stl", facets));
    handleKey(appState, 'a');
    handleKey(appState, 'e');
    const Image shown = frameImage();
    EXPECT_STREQ(defectCountText(), "Open edges: 0  Non-manifold edges: 0  Misoriented facets: 5");
    EXPECT_GT(countPixels(shown, 0, 0, shown.width, shown.height, isOrange), 500);
    handleKey(appState, 'e');
}

// Found once per model: a reload finds them again for the new mesh.
TEST(DefectView, AReloadFindsTheDefectsOfTheNewMesh) {
    const std::string path = cubeFile("reloaded.stl", openCube());
    resetViewer(path);
    watchModelFile(path.c_str());
    handleKey(appState, 'e');
    frameImage();
    EXPECT_STREQ(defectCountText(), "Open edges: 4  Non-manifold edges: 0  Misoriented facets: 0");
    cubeFile("reloaded.stl", fixtures::cubeFacets(1.0f));
    ASSERT_TRUE(reloadModel());
    frameImage();
    EXPECT_STREQ(defectCountText(), "Open edges: 0  Non-manifold edges: 0  Misoriented facets: 0");
    handleKey(appState, 'e');
}

}  // namespace
