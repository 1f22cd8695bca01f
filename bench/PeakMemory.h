#pragma once

#include <cstdint>

// Peak resident memory of this process, for benchmarks on Linux: the kernel
// keeps the high-water mark of the resident set, which can be reset.
class PeakMemory {
public:
    struct Sample {
        uint64_t residentBytes;
    };

    // Resets the high-water mark to the present resident size and returns
    // that size.
    static Sample startSampling();

    // How far the resident set rose above the sample since it was taken.
    static uint64_t peakSince(const Sample& sample);
};
