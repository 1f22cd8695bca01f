// Pictures drawn in an offscreen context, with no display: what a person
// checks in a picture of a model, and the PNG files they land in.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "OffscreenRenderer.h"
#include "RenderFixtures.h"
#include "RenderOptions.h"

using stlmesh::StlModel;

namespace {

using namespace renderFixtures;

// Bounds of the lit pixels, both ends included. The minimums start above and the maximums below
// any pixel, so the first lit pixel sets all four. With nothing lit they keep those values and
// mean nothing, so check lit before using them.
struct PictureFacts {
    int lit = 0;  // pixels other than the background
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

PictureFacts factsOf(const RgbaImage& picture, const Rgba& background) {
    PictureFacts facts;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (isBackground(picture.at(x, y), background)) continue;
            ++facts.lit;
            facts.minX = std::min(facts.minX, x), facts.maxX = std::max(facts.maxX, x);
            facts.minY = std::min(facts.minY, y), facts.maxY = std::max(facts.maxY, y);
        }
    }
    return facts;
}

// A small 160 x 120 frame for the tests that measure pixels. An unknown view name fails the test
// but still returns options, since an ASSERT cannot be used in a function that returns a value.
RenderOptions optionsFor(const char* view, PolygonStyle style, bool axes) {
    RenderOptions options;
    options.width = 160;
    options.height = 120;
    options.style = style;
    options.axesVisible = axes;
    EXPECT_TRUE(applyNamedView(view, options)) << view;
    return options;
}

// GoogleTest builds a new fixture for each test, so a test may replace the model without touching
// the others. Within one test the same renderer draws picture after picture, so nothing from one
// may show in the next.
class OffscreenPicture : public testing::Test {
protected:
    RgbaImage render(const RenderOptions& options) {
        RgbaImage picture;
        EXPECT_TRUE(renderer.render(model, options, picture)) << renderer.error();
        return picture;
    }

    StlModel model = readModel(fixtures::writeFile("box.stl", StlEncoder::binary(boxFacets())));
    OffscreenRenderer renderer;
};

TEST_F(OffscreenPicture, RendersWithNoDisplayAtAll) {
#if !defined(_WIN32)
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "this test is meant to run without a display";
#endif
    const RgbaImage picture = render(optionsFor("iso", PolygonStyle::fill, true));
    EXPECT_EQ(picture.width, 160);
    EXPECT_EQ(picture.height, 120);
    EXPECT_EQ(picture.pixels.size(), size_t(160 * 120 * 4));
}

TEST_F(OffscreenPicture, EveryViewAndStyleShowsTheModelCentredAndFillingTheFrame) {
    const Rgba black{0, 0, 0, 255};
    for (const NamedView& view : namedViews()) {
        for (PolygonStyle style : {PolygonStyle::fill, PolygonStyle::line, PolygonStyle::point}) {
            SCOPED_TRACE(testing::Message() << view.name << " style " << int(style));
            const PictureFacts facts = factsOf(render(optionsFor(view.name, style, false)), black);
            ASSERT_GT(facts.lit, 0);
            // The box's centre is at the frame's centre, whatever its own
            // position. Seen along an axis the box is symmetric about the
            // line of sight; seen from a corner, perspective draws the near
            // corner larger and moves the outline off centre.
            const double slack = std::string(view.name) == "iso" ? 15.0 : 2.0;
            // Pixel columns run from 0 to 159 and rows from 0 to 119, so the middle of the frame
            // is (0 + 159) / 2 = 79.5 and (0 + 119) / 2 = 59.5.
            EXPECT_NEAR((facts.minX + facts.maxX) / 2.0, 79.5, slack);
            EXPECT_NEAR((facts.minY + facts.maxY) / 2.0, 59.5, slack);
            // The longest side seen spans a good part of the frame.
            const int span = std::max(facts.maxX - facts.minX, facts.maxY - facts.minY);
            EXPECT_GT(span, 50);
        }
    }
}

TEST_F(OffscreenPicture, WireLightsFewerPixelsThanFillAndMoreThanPoints) {
    const Rgba black{0, 0, 0, 255};
    for (const char* view : {"iso", "front", "top"}) {
        SCOPED_TRACE(view);
        const int fill = factsOf(render(optionsFor(view, PolygonStyle::fill, false)), black).lit;
        const int wire = factsOf(render(optionsFor(view, PolygonStyle::line, false)), black).lit;
        const int points = factsOf(render(optionsFor(view, PolygonStyle::point, false)), black).lit;
        // The axes are off because their pixels would count as lit in all three pictures. The last
        // check keeps an empty point picture from passing as the smallest.
        EXPECT_GT(fill, wire);
        EXPECT_GT(wire, points);
        EXPECT_GT(points, 0);
    }
}

TEST_F(OffscreenPicture, TopAndFrontViewsDiffer) {
    const RgbaImage top = render(optionsFor("top", PolygonStyle::fill, false));
    const RgbaImage front = render(optionsFor("front", PolygonStyle::fill, false));
    EXPECT_NE(top.pixels, front.pixels);
    // Seen from the top the box shows its 2 x 1 face, from the front its
    // 2 x 0.5 face.
    const Rgba black{0, 0, 0, 255};
    auto aspect = [&](const RgbaImage& picture) {
        const PictureFacts facts = factsOf(picture, black);
        // The bounds are inclusive, hence the + 1: columns 40 to 119 are 119 - 40 + 1 = 80 wide.
        // With 40 rows that gives 2.0.
        return double(facts.maxX - facts.minX + 1) / double(facts.maxY - facts.minY + 1);
    };
    // The expected ratios are 2 / 1 and 2 / 0.5; both tolerances are 15 percent, room for edges
    // rounded to whole pixels.
    EXPECT_NEAR(aspect(top), 2.0, 0.3);
    EXPECT_NEAR(aspect(front), 4.0, 0.6);
}

TEST_F(OffscreenPicture, AxesChangeOnlyPixelsToAxisColours) {
    // The axes start at the model's origin, which these views show.
    for (const char* view : {"iso", "front"}) {
        SCOPED_TRACE(view);
        const RgbaImage with = render(optionsFor(view, PolygonStyle::fill, true));
        const RgbaImage without = render(optionsFor(view, PolygonStyle::fill, false));
        int changed = 0;
        for (int y = 0; y < with.height; ++y) {
            for (int x = 0; x < with.width; ++x) {
                const uint8_t* a = with.at(x, y);
                const uint8_t* b = without.at(x, y);
                if (std::equal(a, a + 4, b)) continue;
                ++changed;
                EXPECT_TRUE(isAxisColor(a)) << "at " << x << ", " << y;
            }
        }
        // Without this the test would also pass if no axis were drawn at all.
        EXPECT_GT(changed, 20);
    }
}

TEST_F(OffscreenPicture, BackgroundFillsEveryPixelTheModelLeaves) {
    RenderOptions options = optionsFor("iso", PolygonStyle::fill, false);
    options.background = {0, 0, 0, 0};
    const RgbaImage clear = render(options);
    options.background = {10, 20, 30, 255};
    const RgbaImage coloured = render(options);
    // The model covers the same pixels in both pictures, so the counts match only when everything
    // else took on the background asked for.
    EXPECT_EQ(factsOf(clear, {0, 0, 0, 0}).lit, factsOf(coloured, {10, 20, 30, 255}).lit);
    // The model itself is opaque on a transparent background.
    int opaque = 0;
    // Alpha is the fourth byte of a pixel, so the loop visits bytes 3, 7, 11 and so on. An equal
    // count means that no lit pixel is half transparent.
    for (size_t i = 3; i < clear.pixels.size(); i += 4) opaque += clear.pixels[i] == 255;
    EXPECT_EQ(opaque, factsOf(clear, {0, 0, 0, 0}).lit);
}

// Only size and background are set; the axes come from the default options, and the count of axis
// pixels below relies on them being on by default. A model that was never read has no triangles,
// so no lit pixel may have a colour other than an axis colour.
TEST(OffscreenEmptyModel, ShowsTheBackgroundAndTheAxesOfAUnitBox) {
    StlModel empty;
    OffscreenRenderer renderer;
    RenderOptions options;
    options.width = 100;
    options.height = 100;
    options.background = {255, 255, 255, 255};
    RgbaImage picture;
    ASSERT_TRUE(renderer.render(empty, options, picture)) << renderer.error();
    int axis = 0, other = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.at(x, y);
            if (isBackground(p, options.background)) continue;
            isAxisColor(p) ? ++axis : ++other;
        }
    }
    EXPECT_GT(axis, 20);
    EXPECT_EQ(other, 0);
}

// Pictures made for people to look at: lit from the camera on both sides,
// nothing culled, anti-aliased, on a soft background.
class PresentationPicture : public OffscreenPicture {
protected:
    // The transparent background lets alpha tell the model from its surroundings: 0 outside, 255
    // inside, and values between on smoothed edges. The axes are off so that only the model
    // counts.
    static RenderOptions presentation(const char* view, PictureLook look) {
        RenderOptions options = optionsFor(view, PolygonStyle::fill, false);
        options.look = look;
        options.background = {0, 0, 0, 0};
        return options;
    }
};

const EdgeSmoothing edgeSmoothings[] = {EdgeSmoothing::multisample, EdgeSmoothing::supersample};

// Lowest red, green or blue value among fully covered pixels. Smoothed edge pixels are left out
// because they are only partly the model's. With no opaque pixel the result is 255, which would
// pass a lower bound, so callers also check that enough is lit.
int darkestChannelOfOpaquePixels(const RgbaImage& picture) {
    int darkest = 255;
    for (size_t at = 0; at < picture.pixels.size(); at += 4) {
        if (picture.pixels[at + 3] != 255) continue;
        darkest = std::min({darkest, int(picture.pixels[at]), int(picture.pixels[at + 1]),
                            int(picture.pixels[at + 2])});
    }
    return darkest;
}

TEST_F(PresentationPicture, NoVisibleFaceIsDarkFromAnyView) {
    for (const NamedView& view : namedViews()) {
        SCOPED_TRACE(view.name);
        const RgbaImage picture = render(presentation(view.name, PictureLook::presentation));
        ASSERT_GT(factsOf(picture, {0, 0, 0, 0}).lit, 1000);
        EXPECT_GT(darkestChannelOfOpaquePixels(picture), 70);
    }
}

// One triangle facing -Y, seen from +Y: the viewer culls it, a presentation
// draws its back lit as its front.
TEST_F(PresentationPicture, ALoneTriangleSeenFromBehindIsDrawnAndLit) {
    // The corner order agrees with the normal: edges (1, 0, 0) and (0, 0, 1) have the cross
    // product (0, -1, 0).
    const Facet facing{{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
    model = readModel(fixtures::writeFile("lone.stl", StlEncoder::binary({facing})));
    const RgbaImage culled = render(presentation("back", PictureLook::viewer));
    // The viewer look, seen from behind, must leave the picture empty; this also shows that the
    // camera really is behind the triangle.
    EXPECT_EQ(factsOf(culled, {0, 0, 0, 0}).lit, 0);
    for (EdgeSmoothing smoothing : edgeSmoothings) {
        SCOPED_TRACE(int(smoothing));
        RenderOptions options = presentation("back", PictureLook::presentation);
        options.edgeSmoothing = smoothing;
        const RgbaImage behind = render(options);
        EXPECT_GT(factsOf(behind, {0, 0, 0, 0}).lit, 1000);
        EXPECT_GT(darkestChannelOfOpaquePixels(behind), 70);
    }
}

// The box's back faces are hidden and culled; with one facet drawn twice the
// mesh is no longer closed and nothing is culled. The pictures differ at
// most in a few pixels of the outline, where a back face meets a front face
// at the same depth and wins the tie when drawn.
TEST_F(PresentationPicture, CullingTheHiddenBackFacesOfAClosedModelChangesAlmostNoPixel) {
    std::vector<Facet> twice = boxFacets();
    twice.push_back(twice[4]);
    StlModel open = readModel(fixtures::writeFile("twice.stl", StlEncoder::binary(twice)));
    for (EdgeSmoothing smoothing : edgeSmoothings) {
        for (const NamedView& view : namedViews()) {
            SCOPED_TRACE(testing::Message() << view.name << " smoothing " << int(smoothing));
            RenderOptions options = presentation(view.name, PictureLook::presentation);
            options.edgeSmoothing = smoothing;
            RgbaImage whole;
            ASSERT_TRUE(renderer.render(open, options, whole)) << renderer.error();
            const RgbaImage culled = render(options);
            int differing = 0;
            for (size_t at = 0; at < whole.pixels.size(); at += 4) {
                const uint8_t* a = &whole.pixels[at];
                const uint8_t* b = &culled.pixels[at];
                if (std::equal(a, a + 4, b)) continue;
                ++differing;
                for (int channel = 0; channel < 4; ++channel)
                    EXPECT_NEAR(a[channel], b[channel], 32) << "pixel " << at / 4;
            }
            // Half a percent of the lit pixels: with 6000 lit, 6000 / 200 = 30 may differ.
            EXPECT_LE(differing, factsOf(whole, {0, 0, 0, 0}).lit / 200);
        }
    }
}

// prepare opens the context and compiles ahead (or, once the model is read,
// only opens it); the picture stays the same.
TEST_F(PresentationPicture, APreparedRendererDrawsThePictureAFreshOneDraws) {
    struct PreparedCase {
        const char* name;
        PictureLook look;
        EdgeSmoothing smoothing;
        bool modelRead;
    };
    const PreparedCase cases[] = {
        {"viewer", PictureLook::viewer, EdgeSmoothing::multisample, false},
        {"multisampled", PictureLook::presentation, EdgeSmoothing::multisample, false},
        {"supersampled", PictureLook::presentation, EdgeSmoothing::supersample, false},
        {"supersampled, model read", PictureLook::presentation, EdgeSmoothing::supersample, true},
    };
    for (const PreparedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderOptions options = presentation("iso", c.look);
        options.edgeSmoothing = c.smoothing;
        // A renderer of its own for each side, so that the expected picture owes nothing to
        // prepare and neither has drawn anything before.
        OffscreenRenderer fresh;
        RgbaImage expected;
        ASSERT_TRUE(fresh.render(model, options, expected)) << fresh.error();
        OffscreenRenderer prepared;
        // prepare takes the flag as an atomic, so another thread could set it while it runs; here
        // it keeps one value for the whole call, which makes each case repeatable.
        const std::atomic<bool> modelRead{c.modelRead};
        ASSERT_TRUE(prepared.prepare(options, modelRead)) << prepared.error();
        RgbaImage picture;
        ASSERT_TRUE(prepared.render(model, options, picture)) << prepared.error();
        EXPECT_EQ(picture.pixels, expected.pixels);
    }
}

TEST_F(PresentationPicture, EdgesAreAntiAliasedOnlyInAPresentation) {
    // Counts pixels whose alpha is neither 0 nor 255, that is, edge pixels covered in part. The &&
    // gives a bool, which adds 1 or 0.
    const auto partlyCovered = [](const RgbaImage& picture) {
        int count = 0;
        for (size_t at = 3; at < picture.pixels.size(); at += 4)
            count += picture.pixels[at] != 0 && picture.pixels[at] != 255;
        return count;
    };
    EXPECT_EQ(partlyCovered(render(presentation("iso", PictureLook::viewer))), 0);
    for (EdgeSmoothing smoothing : edgeSmoothings) {
        SCOPED_TRACE(int(smoothing));
        RenderOptions options = presentation("iso", PictureLook::presentation);
        options.edgeSmoothing = smoothing;
        const RgbaImage smooth = render(options);
        EXPECT_GT(partlyCovered(smooth), 50);
        // Partly covered pixels keep the model's colour, not one darkened by
        // the transparent black around it.
        for (size_t at = 0; at < smooth.pixels.size(); at += 4) {
            // A pixel with alpha 64 is a quarter covered. Had black been blended in, a red of 150
            // would read 150 * 64 / 255, about 38, and fail the check below; fainter pixels are
            // left out.
            if (smooth.pixels[at + 3] < 64) continue;
            EXPECT_GT(smooth.pixels[at], 50) << "pixel " << at / 4;
        }
    }
}

TEST_F(PresentationPicture, TheSoftBackgroundIsAGradientAndAPlainColourReplacesIt) {
    RenderOptions options = presentation("iso", PictureLook::presentation);
    options.softBackground = true;
    const RgbaImage soft = render(options);
    const uint8_t* top = soft.at(0, 0);
    const uint8_t* bottom = soft.at(0, soft.height - 1);
    EXPECT_EQ(top[3], 255);
    EXPECT_EQ(bottom[3], 255);
    // Byte 2 is blue, so the top has to be clearly stronger in blue than the bottom. Both are
    // opaque although options.background is fully transparent, so the gradient takes its place.
    EXPECT_GT(top[2], bottom[2] + 40);
    options.softBackground = false;
    options.background = {255, 255, 255, 255};
    const RgbaImage plain = render(options);
    EXPECT_TRUE(isBackground(plain.at(0, 0), options.background));
    EXPECT_TRUE(isBackground(plain.at(0, plain.height - 1), options.background));
}

// The box with every facet coloured, in each convention: drawn in the
// file's colour, or in the material's when colours are switched off.
TEST_F(PresentationPicture, FacetColoursAreDrawnUnlessSwitchedOff) {
    // The attribute word and the header together choose the colour. 31 << 10 fills bits 10 to 14,
    // which hold red in the SolidView layout and blue in the Materialise one. SolidView sets bit
    // 15 for a facet with its own colour; Materialise, known by COLOR= in the header, leaves it
    // clear for that and sets it to use the object's colour, here 10 F0 10 with green highest.
    struct ColourCase {
        const char* name;
        std::string header;
        uint16_t attribute;
        int dominant;  // the channel the colour makes brightest
    };
    const ColourCase cases[] = {
        {"solidview red", "part", 0x8000 | 31 << 10, 0},
        {"materialise own blue", "part COLOR=", 31 << 10, 2},
        {"materialise object green", std::string("part COLOR=\x10\xF0\x10\xFF"), 0x8000, 1},
    };
    const auto dominatedPixels = [](const RgbaImage& picture, int channel) {
        int count = 0;
        for (size_t at = 0; at < picture.pixels.size(); at += 4) {
            const uint8_t* p = &picture.pixels[at];
            if (p[3] != 255) continue;
            // The other two channels, found by wrapping round: for channel 2 they are 3 % 3 = 0
            // and 4 % 3 = 1.
            const int others = std::max(p[(channel + 1) % 3], p[(channel + 2) % 3]);
            count += p[channel] > others + 60;
        }
        return count;
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Facet> facets = boxFacets();
        model = readModel(fixtures::writeFile(
            "coloured.stl",
            StlEncoder::binary(facets, uint32_t(facets.size()), c.attribute, c.header)));
        RenderOptions options = presentation("iso", PictureLook::presentation);
        const RgbaImage colored = render(options);
        const int lit = factsOf(colored, {0, 0, 0, 0}).lit;
        EXPECT_GT(dominatedPixels(colored, c.dominant), lit / 2);
        options.facetColors = false;
        EXPECT_EQ(dominatedPixels(render(options), c.dominant), 0);
    }
}

// Six digits give an opaque colour, eight carry the alpha: 1a, 2B, 3c are 26, 43, 60 and 80 is
// 128. Hex digits may be in either case, but names may not: Black is refused.
TEST(NamedColours, ParseNamesAndHexAndRejectTheRest) {
    struct ColourCase {
        const char* text;
        bool valid;
        Rgba expected;
    };
    const ColourCase cases[] = {
        {"black", true, {0, 0, 0, 255}},
        {"transparent", true, {0, 0, 0, 0}},
        {"#1a2B3c", true, {26, 43, 60, 255}},
        {"#FFFFFF80", true, {255, 255, 255, 128}},
        {"#12345", false, {}},
        {"#1234567", false, {}},
        {"#12345g", false, {}},
        {"12345678", false, {}},
        {"Black", false, {}},
        {"", false, {}},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.text);
        // An unlikely starting value shows that a refused text leaves the output as it was; the
        // empty expected value of those rows is not used.
        Rgba got{1, 2, 3, 4};
        ASSERT_EQ(parseColor(c.text, got), c.valid);
        const Rgba expected = c.valid ? c.expected : Rgba{1, 2, 3, 4};
        EXPECT_EQ(got.r, expected.r);
        EXPECT_EQ(got.g, expected.g);
        EXPECT_EQ(got.b, expected.b);
        EXPECT_EQ(got.a, expected.a);
    }
}

}  // namespace
