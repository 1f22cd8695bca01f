/*
 * Counts frames and, once the caller's period reaches one second, turns the count into the rate
 * text and starts again.
 */
#include "FrameRateCounter.h"

#include <iomanip>
#include <sstream>

FrameRateCounter::FrameRateCounter() : frameCount(0), rateText("0.0 FPS") {}

bool FrameRateCounter::countFrame(double periodSeconds) {
    ++frameCount;
    if (periodSeconds < 1.0) return false;
    std::ostringstream rate;
    rate << std::fixed << std::setprecision(1) << double(frameCount) / periodSeconds << " FPS";
    rateText = rate.str();
    frameCount = 0;
    return true;
}
