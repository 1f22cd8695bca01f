/*
 * Checks how a bounding box becomes a centre, radius and camera distance, and the text that
 * reports them. The first test sends each box of a table through the calculation and compares the
 * printed result. The others check the load report of an empty model and the view distance carried
 * over a reload.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

#include "LoadReport.h"

using stlmesh::BoundingBox;
using stlmesh::StlModel;

namespace {

struct FrameCase {
    const char* name;
    BoundingBox box;  // minX, maxX, minY, maxY, minZ, maxZ
    const char* report;
};

// The radius is half the box's diagonal: the offset box has half sizes 1, 2 and 4, so sqrt(1 + 4 +
// 16) = 4.58258. With the overflowing start values each sum is 0 but each difference is infinite,
// which gives a finite centre and an infinite radius.
const FrameCase frameCases[] = {
    {"nothing read: all zeros",
     {0, 0, 0, 0, 0, 0},
     "Center: (0, 0, 0)\nBounding Radius: 0\nCamera Dist: 0\n"},
    {"read without vertices: start values overflow",
     {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX},
     "Center: (0, 0, 0)\nBounding Radius: inf\nCamera Dist: inf\n"},
    {"cube of half size 1",
     {-1, 1, -1, 1, -1, 1},
     "Center: (0, 0, 0)\nBounding Radius: 1.73205\nCamera Dist: 3.4641\n"},
    {"offset box",
     {1, 3, 2, 6, 3, 11},
     "Center: (2, 4, 7)\nBounding Radius: 4.58258\nCamera Dist: 9.16515\n"},
    {"single point",
     {0.5f, 0.5f, -2, -2, 7, 7},
     "Center: (0.5, -2, 7)\nBounding Radius: 0\nCamera Dist: 0\n"},
};

TEST(ModelFrame, CentreRadiusAndDistanceFollowTheBox) {
    for (const FrameCase& frameCase : frameCases) {
        SCOPED_TRACE(frameCase.name);
        const ModelFrame frame = computeModelFrame(frameCase.box);
        // Doubling a float is exact here, and infinity doubled equals infinity, so plain equality
        // holds for every row.
        EXPECT_EQ(frame.viewDistance, 2.0f * frame.radius);
        std::ostringstream out;
        printModelFrame(out, frame);
        EXPECT_EQ(out.str(), frameCase.report);
    }
}

TEST(LoadReport, LoadReportOfAnEmptyModelShowsZeroMeasures) {
    std::ostringstream out;
    printLoadReport(out, 0.25, StlModel());
    EXPECT_EQ(out.str(), "\nLoading Elapsed Time: 0.25 sec.\n\nSurface Area: 0\nVolume: 0\n");
}

// A reload keeps the zoom as a multiple of the radius, so the new model
// shows at the size the old one did and the drag limits (one to ten radii)
// still hold.
TEST(ModelFrame, ReloadKeepsTheZoomRelativeToTheRadius) {
    const float infinity = INFINITY;
    const struct {
        const char* name;
        // Normally distance / previousRadius * radius, as in 2 / 2 * 8 = 8. In the rows with 0 or
        // infinity before, that ratio would be NaN, so two radii are expected instead: 2 * 1.5 =
        // 3.
        float distance, previousRadius, radius, expected;
    } cases[] = {
        {"same radius keeps the distance to the bit", 3.7f, 1.3f, 1.3f, 3.7f},
        {"half the radius halves the distance", 6.0f, 2.0f, 1.0f, 3.0f},
        {"zoomed to the nearest limit stays there", 2.0f, 2.0f, 8.0f, 8.0f},
        {"nothing before: the start distance", 0.0f, 0.0f, 1.5f, 3.0f},
        {"infinite before: the start distance", infinity, infinity, 1.5f, 3.0f},
        {"infinite now: infinite", 4.0f, 2.0f, infinity, infinity},
        {"nothing now: zero", 4.0f, 2.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keptViewDistance(c.distance, c.previousRadius, c.radius), c.expected);
    }
}

}  // namespace
