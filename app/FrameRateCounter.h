#pragma once

#include <string>

// The frame-rate rule of the overlay, apart from any clock: frames are
// counted, and once a period of at least one second has passed the mean rate
// over it replaces the text ("480.0 FPS" for 600 frames in 1.25 s). The text
// is "0.0 FPS" until the first period ends.
class FrameRateCounter {
public:
    FrameRateCounter();

    // Counts one frame, which finds `periodSeconds` elapsed since the period
    // began. Returns true when that ended the period: the text then holds the
    // new rate, the count starts again, and the caller starts the next period.
    bool countFrame(double periodSeconds);

    const std::string& text() const { return rateText; }

private:
    int frameCount;
    std::string rateText;
};
