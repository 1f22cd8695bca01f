/*
 * Reads the kernel's figures for this process from /proc and turns them into a rise above a
 * sample.
 */
#include "PeakMemory.h"

#include <fstream>
#include <string>

namespace {

// A "Vm...:  1234 kB" line of /proc/self/status, in bytes; 0 when absent.
uint64_t statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0) {
            // stoull skips the blanks after the colon and stops before "kB".
            return std::stoull(line.substr(field.size() + 1)) * 1024;
        }
    }
    return 0;
}

}  // namespace

PeakMemory::Sample PeakMemory::startSampling() {
    // The temporary stream closes at the end of this statement, so the reset takes effect before
    // VmRSS is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    return Sample{statusBytes("VmRSS")};
}

uint64_t PeakMemory::peakSince(const Sample& sample) {
    const uint64_t peak = statusBytes("VmHWM");
    // Unsigned subtraction would wrap if the peak were below the sample.
    return peak > sample.residentBytes ? peak - sample.residentBytes : 0;
}
