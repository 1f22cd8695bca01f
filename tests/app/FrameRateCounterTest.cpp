/*
 * Feeds the frame counter made-up elapsed times, so no test waits on a real clock, and checks when
 * its text changes and where that text is placed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameRateCounter.h"
#include "TextOverlay.h"

namespace {

// A run of frames: `frames` frames of which all but the last find `before`
// seconds elapsed and the last finds `last`.
struct FrameRun {
    int frames;
    double before;
    double last;
    // What countFrame must return for the run's last frame.
    bool periodEnds;
    const char* text;
};

struct RateCase {
    const char* name;
    std::vector<FrameRun> runs;
};

// The rate is frames over elapsed seconds: 600 / 1.25 = 480. In the last case the 30 frames that
// end no period still count, so one more at 1.0 s gives 31.
const RateCase rateCases[] = {
    {"first frame shows zero", {{1, 0.0, 0.0, false, "0.0 FPS"}}},
    {"just under a second keeps the text", {{100, 0.5, 0.999999, false, "0.0 FPS"}}},
    {"600 frames in 1.25 s", {{600, 0.5, 1.25, true, "480.0 FPS"}}},
    {"exactly one second ends the period", {{60, 0.5, 1.0, true, "60.0 FPS"}}},
    {"a stall divides by the whole period", {{10, 0.1, 2.5, true, "4.0 FPS"}}},
    {"one decimal, rounded", {{2, 0.0, 3.0, true, "0.7 FPS"}}},
    {"the count restarts after an update",
     {{600, 0.5, 1.25, true, "480.0 FPS"},
      {30, 0.2, 0.9, false, "480.0 FPS"},
      {1, 0.0, 1.0, true, "31.0 FPS"}}},
};

TEST(FrameRateCounter, RenewsTheRateOncePerPeriodOfAtLeastOneSecond) {
    for (const RateCase& rateCase : rateCases) {
        SCOPED_TRACE(rateCase.name);
        // One counter serves all runs of a case, so counts and text carry over between them.
        FrameRateCounter counter;
        for (const FrameRun& run : rateCase.runs) {
            for (int i = 1; i < run.frames; ++i) ASSERT_FALSE(counter.countFrame(run.before));
            EXPECT_EQ(counter.countFrame(run.last), run.periodEnds);
            EXPECT_EQ(counter.text(), run.text);
        }
    }
}

// Eight pixels per character: 500 - 8 * 8 = 436. Text wider than the window starts left of it, 40
// - 7 * 8 = -16, and is not clamped to 0.
TEST(FrameRateCounter, TextEndsFlushWithTheRightEdge) {
    EXPECT_EQ(rightAlignedTextX(500, int(std::string("60.0 FPS").size())), 436);
    EXPECT_EQ(rightAlignedTextX(500, int(std::string("0.0 FPS").size())), 444);
    EXPECT_EQ(rightAlignedTextX(40, 7), -16);
}

}  // namespace
