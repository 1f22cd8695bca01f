// Times reading big STL files on generated tori of 50k and 1M triangles (5M
// with --big), binary and ASCII: the production read, the tree-based
// reference read, parsing the records into the soup alone (no weld), the
// weld alone on the corners as the reader holds them, and the peers whose
// packages are installed (meshoptimizer's remap, assimp's import with and
// without its vertex join). Prints medians of wall time, CPU time (all
// threads) and the peak memory each run adds, with each row's ratio to the
// production read, and the bound the reader keeps its peak within, the
// final model plus 64 MB; with the remap present, the weld's CPU time over
// the remap's, run by run in turn. With --big also a binary file of 10M identical
// triangles. Last the mesh health check against the read at 1M and 5M
// triangles. Linux only (fork, getrusage, /proc).
//
//   stl_bench [--big] [--runs N] [--dir DIRECTORY] [--only WORD]... [--size LABEL]...
//
// --only keeps the rows whose name holds WORD (and the production read), and
// the health check's table when a WORD is "check"; --size keeps the sizes
// named (50k, 1M, 5M; 5M needs no --big then).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "BenchFile.h"
#include "BinaryStlLayout.h"
#include "CheckBenchmark.h"
#include "ChildRun.h"
#include "CornerWelder.h"
#include "HeldCorners.h"
#include "MeshGenerator.h"
#include "ReferenceStlModel.h"
#include "SoupParse.h"
#include "StlEncoder.h"

using stlmesh::CornerWelder;
using stlmesh::Float3;
using stlmesh::kBinaryRecordsOffset;
using stlmesh::StlModel;

namespace {

struct Options {
    bool big = false;
    int runs = 5;
    std::string directory = ".";
    std::vector<std::string> only;   // --only WORD, repeatable
    std::vector<std::string> sizes;  // --size LABEL, repeatable; none: all
};

struct Measure {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMB = 0;
};

double megabytes(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Measure measure(int runs, const BenchFile& file, const Contender& contender) {
    std::vector<double> walls, cpus, peaks;
    for (int run = 0; run < runs; ++run) {
        const RunResult result =
            runInChild([&](const std::function<void()>& start) { contender.run(file, start); });
        walls.push_back(result.wallMs);
        cpus.push_back(result.cpuMs);
        peaks.push_back(megabytes(double(result.peakBytes)));
    }
    return Measure{median(walls), median(cpus), median(peaks)};
}

// The weld as the reader runs it, on corners already in memory.
void weldHeldCorners(const HeldCorners& held) {
    held.visit([&](const auto& corners) {
        using Welder = CornerWelder<std::decay_t<decltype(corners)>>;
        const uint32_t cornerCount = held.cornerCount();
        std::vector<float> vertices, normals;
        std::vector<uint32_t> indices;
        Welder::weld(corners, cornerCount, cornerCount - cornerCount % 3, vertices, normals,
                     indices);
    });
}

// The production read first: every other row is compared with it.
std::vector<Contender> contenders() {
    std::vector<Contender> all = {
        {"stlview read",
         [](const BenchFile& file, const std::function<void()>&) {
             StlModel model;
             model.read(file.path.c_str());
         }},
        {"reference read",
         [](const BenchFile& file, const std::function<void()>&) {
             ReferenceStlModel model;
             model.read(file.path.c_str());
         }},
        {"soup parse",
         [](const BenchFile& file, const std::function<void()>&) {
             parseSoupOnly(file.path, file.binary, file.triangles, file.bytes);
         }},
        {"stlview weld",
         [](const BenchFile& file, const std::function<void()>& start) {
             const HeldCorners held(file);
             start();
             weldHeldCorners(held);
         }},
    };
    for (Contender& peer : installedPeers()) all.push_back(std::move(peer));
    return all;
}

// The most a read, binary or ASCII, may hold beyond its final model.
constexpr double kWindowMB = 64;

uint64_t modelBytes(const StlModel& model) {
    return uint64_t(model.vertexBytes()) + model.normalBytes() + model.indexBytes() +
           model.interleavedBytes() + model.getFaceNormals().size() * sizeof(Float3);
}

// The peak the production read is allowed: its final model plus a bounded
// window of records or text.
double peakBoundMB(const BenchFile& file) {
    return figureInChild([&] {
        StlModel model;
        model.read(file.path.c_str());
        return megabytes(double(modelBytes(model))) + kWindowMB;
    });
}

void printHeader() {
    std::printf("%-10s %8s %8s  %-15s %9s %9s %8s %8s %7s %7s\n", "file", "size MB", "tris",
                "contender", "wall ms", "cpu ms", "peak MB", "MB/s", "wall x", "cpu x");
}

// Rows whose name holds none of the --only words are left out; the
// production read always runs, as every ratio is taken to it.
bool selected(const Contender& contender, const Options& options) {
    if (options.only.empty() || std::strcmp(contender.name, "stlview read") == 0) return true;
    return std::any_of(options.only.begin(), options.only.end(), [&](const std::string& word) {
        return std::strstr(contender.name, word.c_str()) != nullptr;
    });
}

const Contender* findContender(const std::vector<Contender>& all, const char* name,
                               const Options& options) {
    for (const Contender& contender : all) {
        if (std::strcmp(contender.name, name) == 0) {
            return selected(contender, options) ? &contender : nullptr;
        }
    }
    return nullptr;
}

// The weld's CPU time against the remap's, the two run in turn and divided
// run by run: drift of a shared machine then moves both sides of each ratio
// alike, where the medians of the rows above, taken minutes apart, may each
// move by a fifth.
void printPairedWeldRatio(const BenchFile& file, const Options& options) {
    const std::vector<Contender> all = contenders();
    const Contender* weld = findContender(all, "stlview weld", options);
    const Contender* remap = findContender(all, "meshopt remap", options);
    if (weld == nullptr || remap == nullptr) return;
    std::vector<double> ratios;
    for (int run = 0; run < options.runs; ++run) {
        const auto cpuOf = [&](const Contender& contender) {
            return runInChild(
                       [&](const std::function<void()>& start) { contender.run(file, start); })
                .cpuMs;
        };
        const double weldCpu = cpuOf(*weld);
        ratios.push_back(weldCpu / cpuOf(*remap));
    }
    const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%-10s weld cpu / remap cpu, run by run: median %.2f (%.2f to %.2f, %d pairs)\n",
                file.label.c_str(), median(ratios), *least, *most, options.runs);
}

void benchmark(const BenchFile& file, const Options& options) {
    Measure ours;
    for (const Contender& contender : contenders()) {
        if (!selected(contender, options)) continue;
        // The tree-based reference takes tens of seconds at 5M, minutes beyond.
        const bool reference = std::strcmp(contender.name, "reference read") == 0;
        if (reference && file.triangles > 5000000) continue;
        const bool slow = reference && file.triangles > 2000000;
        const Measure m = measure(slow ? std::min(options.runs, 3) : options.runs, file, contender);
        if (ours.wallMs == 0) ours = m;
        std::printf("%-10s %8.1f %8u  %-15s %9.1f %9.1f %8.1f %8.0f %7.2f %7.2f\n",
                    file.label.c_str(), megabytes(double(file.bytes)), file.triangles,
                    contender.name, m.wallMs, m.cpuMs, m.peakMB,
                    megabytes(double(file.bytes)) / (m.wallMs / 1e3), m.wallMs / ours.wallMs,
                    m.cpuMs / ours.cpuMs);
        std::fflush(stdout);
    }
    const double boundMB = peakBoundMB(file);
    std::printf("%-10s bound: final model + 64 MB = %.1f MB; the read's peak %.1f MB is %s\n",
                file.label.c_str(), boundMB, ours.peakMB,
                ours.peakMB <= boundMB ? "within" : "OVER");
    printPairedWeldRatio(file, options);
}

BenchFile writeFile(const std::vector<Facet>& soup, bool binary, const char* sizeLabel,
                    const Options& options) {
    const std::string label = std::string(binary ? "bin " : "ascii ") + sizeLabel;
    const std::string path =
        options.directory + "/bench_" + sizeLabel + (binary ? ".stl" : "_ascii.stl");
    const std::string bytes = binary ? StlEncoder::binary(soup) : StlEncoder::ascii(soup, "%e");
    StlEncoder::writeFile(path, bytes);
    return BenchFile{label, path, binary, uint32_t(soup.size()), bytes.size()};
}

// One triangle repeated: the weld's result is 3 vertices, so nearly all of
// the final model is its indices and facet normals.
BenchFile writeIdenticalTriangles(uint32_t triangles, const Options& options) {
    const std::vector<Facet> one = {Facet{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};
    const std::string record = StlEncoder::binary(one).substr(kBinaryRecordsOffset);
    std::string bytes = StlEncoder::binary(one, triangles).substr(0, kBinaryRecordsOffset);
    bytes.reserve(bytes.size() + size_t(triangles) * record.size());
    for (uint32_t t = 0; t < triangles; ++t) bytes += record;
    const std::string path = options.directory + "/bench_10M_identical.stl";
    StlEncoder::writeFile(path, bytes);
    return BenchFile{"bin 10M id", path, true, triangles, bytes.size()};
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--big") {
            options.big = true;
        } else if (argument == "--runs" && i + 1 < argc) {
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--dir" && i + 1 < argc) {
            options.directory = argv[++i];
        } else if (argument == "--only" && i + 1 < argc) {
            options.only.push_back(argv[++i]);
        } else if (argument == "--size" && i + 1 < argc) {
            options.sizes.push_back(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: stl_bench [--big] [--runs N] [--dir DIRECTORY] [--only WORD]... "
                         "[--size 50k|1M|5M]...\n");
            std::exit(2);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    struct Size {
        const char* label;
        uint32_t triangles;
    };
    std::vector<Size> sizes;
    for (const Size& size : {Size{"50k", 50000}, Size{"1M", 1000000}, Size{"5M", 5000000}}) {
        const bool named = std::find(options.sizes.begin(), options.sizes.end(), size.label) !=
                           options.sizes.end();
        const bool byDefault = size.triangles < 2000000 || options.big;
        if (options.sizes.empty() ? byDefault : named) sizes.push_back(size);
    }

    std::printf(
        "medians of %d runs (reference at 5M: at most 3); cpu = all threads; peak = resident "
        "memory a run adds; x = ratio to the stlview read\n",
        options.runs);
    printHeader();
    for (const Size& size : sizes) {
        for (bool binary : {true, false}) {
            BenchFile file;
            {
                const std::vector<Facet> soup = MeshGenerator::torusOfAbout(size.triangles);
                file = writeFile(soup, binary, size.label, options);
            }
            benchmark(file, options);
            std::remove(file.path.c_str());
        }
    }
    if (options.big) {
        const BenchFile identical = writeIdenticalTriangles(10000000, options);
        benchmark(identical, options);
        std::remove(identical.path.c_str());
    }
    const bool checkNamed =
        std::find(options.only.begin(), options.only.end(), "check") != options.only.end();
    if (options.only.empty() || checkNamed) benchmarkMeshCheck(options.directory, options.runs);
    return 0;
}
