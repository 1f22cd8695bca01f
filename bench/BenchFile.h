#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One generated file the benchmark reads.
struct BenchFile {
    std::string label;
    std::string path;
    bool binary;
    uint32_t triangles;
    uint64_t bytes;
};

// Something that reads or welds a bench file, timed in a run of its own. run
// calls startClock once what it needs beforehand is in memory (see
// ChildRun.h).
struct Contender {
    const char* name;
    std::function<void(const BenchFile& file, const std::function<void()>& startClock)> run;
};

// The peers whose packages were found when the benchmark was built, in the
// order they are printed.
std::vector<Contender> installedPeers();
