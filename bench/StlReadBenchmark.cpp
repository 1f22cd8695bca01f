// Times reading big STL files: the tree-based reference read, the production
// read, and parsing the records into the soup alone (no weld), on generated
// tori of 50k and 1M triangles (5M and a file of 10M identical triangles with
// --big), binary and ASCII. Prints medians, ratios, throughput and the peak
// memory each read adds, against the bound the reader keeps: for a binary
// file the final model plus 64 MB, for an ASCII file the final model plus
// the file's size. Linux only (fork, /proc).
//
//   stl_bench [--big] [--runs N] [--dir DIRECTORY]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AsciiStlParser.h"
#include "FileBytes.h"
#include "MeshGenerator.h"
#include "PeakMemory.h"
#include "RecordCorners.h"
#include "ReferenceStlModel.h"
#include "StlEncoder.h"
#include "StlModel.h"

namespace {

struct Options {
    bool big = false;
    int runs = 5;
    std::string directory = ".";
};

struct Measure {
    double medianMs = 0;
    double peakMB = 0;  // resident memory added at the peak of the run
};

struct FileCase {
    std::string label;
    std::string path;
    bool binary;
    uint32_t triangles;
    double sizeMB;
    bool withReference = true;  // the reference takes minutes on some files
};

// A binary read may add a bounded window of records and weld table to the
// final model; an ASCII read holds its soup and a block besides.
constexpr double kBinaryWindowMB = 64;

double megabytes(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct RunResult {
    double milliseconds;
    uint64_t peakBytes;
};

// One read in a child process of its own, so that no run inherits memory
// that an earlier one left in the heap (which would hide page faults and
// peaks), as when a program starts and opens its file.
RunResult runInChild(const std::function<void()>& readFile) {
    int channel[2];
    if (pipe(channel) != 0) return RunResult{0, 0};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const PeakMemory::Sample before = PeakMemory::startSampling();
        const auto start = std::chrono::steady_clock::now();
        readFile();
        const auto stop = std::chrono::steady_clock::now();
        const RunResult result{std::chrono::duration<double, std::milli>(stop - start).count(),
                               PeakMemory::peakSince(before)};
        const bool written = ::write(channel[1], &result, sizeof result) == ssize_t(sizeof result);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    RunResult result{0, 0};
    const bool received = ::read(channel[0], &result, sizeof result) == ssize_t(sizeof result);
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return received ? result : RunResult{0, 0};
}

Measure measure(int runs, const std::function<void()>& readFile) {
    std::vector<double> times, peaks;
    for (int run = 0; run < runs; ++run) {
        const RunResult result = runInChild(readFile);
        times.push_back(result.milliseconds);
        peaks.push_back(megabytes(double(result.peakBytes)));
    }
    return Measure{median(times), median(peaks)};
}

// The soup as the readers leave it before welding: positions, per-corner
// normals, running indices and facet normals, from one bulk read.
void parseSoupOnly(const FileCase& file) {
    std::vector<float> vertices, normals;
    std::vector<uint32_t> indices;
    std::vector<Float3> faceNormals;
    std::FILE* stream = std::fopen(file.path.c_str(), "rb");
    if (!stream) return;
    FileBytes bytes;
    if (file.binary) {
        std::fseek(stream, 84, SEEK_SET);
        bytes.read(stream, size_t(file.triangles) * RecordCorners::kRecordBytes);
        const size_t records = bytes.size() / RecordCorners::kRecordBytes;
        vertices.resize(records * 9);
        normals.resize(records * 9);
        indices.resize(records * 3);
        faceNormals.resize(records);
        for (size_t k = 0; k < records; ++k) {
            const unsigned char* record = bytes.data() + k * RecordCorners::kRecordBytes;
            faceNormals[k] = RecordCorners::float3At(record);
            for (size_t corner = 0; corner < 3; ++corner) {
                const Float3 position = RecordCorners::float3At(record + 12 + 12 * corner);
                std::memcpy(&vertices[9 * k + 3 * corner], &position, sizeof position);
                std::memcpy(&normals[9 * k + 3 * corner], &faceNormals[k], sizeof(Float3));
                indices[3 * k + corner] = uint32_t(3 * k + corner);
            }
        }
    } else {
        // The compact soup the ASCII reader welds from: positions and the
        // facet of each corner.
        AsciiStlParser(vertices, indices, faceNormals, false)
            .parseFile(stream, uint64_t(file.sizeMB * 1024 * 1024));
    }
    std::fclose(stream);
}

uint64_t modelBytes(StlModel& model) {
    return uint64_t(model.vertexBytes()) + model.normalBytes() + model.indexBytes() +
           model.interleavedBytes() + model.getFaceNormals().size() * sizeof(Float3);
}

void printHeader() {
    std::printf("%-11s %9s %8s | %10s %10s %10s | %8s %9s | %9s %7s | %9s %9s %9s %10s\n", "file",
                "size MB", "tris", "ref ms", "fast ms", "soup ms", "ref/fast", "fast/soup",
                "Mtris/s", "MB/s", "ref pk MB", "fast pk", "soup pk", "bound MB");
}

void benchmark(const FileCase& file, const Options& options) {
    const int referenceRuns = file.triangles > 2000000 ? std::min(options.runs, 3) : options.runs;
    const Measure reference = file.withReference ? measure(referenceRuns,
                                                           [&] {
                                                               ReferenceStlModel model;
                                                               model.read(file.path.c_str());
                                                           })
                                                 : Measure{0, 0};
    const Measure fast = measure(options.runs, [&] {
        StlModel model;
        model.read(file.path.c_str());
    });
    StlModel model;
    model.read(file.path.c_str());
    const uint64_t finalBytes = modelBytes(model);
    model.clear();
    const Measure soup = measure(options.runs, [&] { parseSoupOnly(file); });
    const double boundMB =
        megabytes(double(finalBytes)) + (file.binary ? kBinaryWindowMB : file.sizeMB);
    std::printf(
        "%-11s %9.1f %8u | %10.1f %10.1f %10.1f | %8.2f %9.2f | %9.2f %7.0f | %9.1f %9.1f %9.1f "
        "%10.1f %s\n",
        file.label.c_str(), file.sizeMB, file.triangles, reference.medianMs, fast.medianMs,
        soup.medianMs, reference.medianMs / fast.medianMs, fast.medianMs / soup.medianMs,
        file.triangles / fast.medianMs / 1e3, file.sizeMB / (fast.medianMs / 1e3), reference.peakMB,
        fast.peakMB, soup.peakMB, boundMB, fast.peakMB <= boundMB ? "within" : "OVER");
    std::fflush(stdout);
}

FileCase writeCase(const std::vector<SoupTriangle>& soup, bool binary, const char* sizeLabel,
                   const Options& options) {
    const std::string label = std::string(binary ? "bin " : "ascii ") + sizeLabel;
    const std::string path =
        options.directory + "/bench_" + sizeLabel + (binary ? ".stl" : "_ascii.stl");
    const std::string bytes = binary ? StlEncoder::binary(soup) : StlEncoder::ascii(soup, "%e");
    StlEncoder::writeFile(path, bytes);
    return FileCase{label, path, binary, uint32_t(soup.size()), megabytes(double(bytes.size()))};
}

// One triangle repeated: the weld's result is 3 vertices, so nearly all of
// the final model is its indices and facet normals.
FileCase writeIdenticalTriangles(uint32_t triangles, const Options& options) {
    const std::vector<SoupTriangle> one = {
        SoupTriangle{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};
    const std::string record = StlEncoder::binary(one).substr(84);
    std::string bytes = StlEncoder::binary({}).substr(0, 80);
    const char count[4] = {char(triangles & 0xFF), char((triangles >> 8) & 0xFF),
                           char((triangles >> 16) & 0xFF), char(triangles >> 24)};
    bytes.append(count, 4);
    bytes.reserve(bytes.size() + size_t(triangles) * record.size());
    for (uint32_t t = 0; t < triangles; ++t) bytes += record;
    const std::string path = options.directory + "/bench_10M_identical.stl";
    StlEncoder::writeFile(path, bytes);
    FileCase file{"bin 10M id", path, true, triangles, megabytes(double(bytes.size()))};
    file.withReference = false;
    return file;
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
        } else {
            std::fprintf(stderr, "usage: stl_bench [--big] [--runs N] [--dir DIRECTORY]\n");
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
    std::vector<Size> sizes = {{"50k", 50000}, {"1M", 1000000}};
    if (options.big) sizes.push_back({"5M", 5000000});

    std::printf(
        "medians of %d runs (reference at 5M: at most 3); pk = resident memory a read adds "
        "at its peak; bound = final model + 64 MB (binary) or + file (ASCII)\n",
        options.runs);
    printHeader();
    for (const Size& size : sizes) {
        for (bool binary : {true, false}) {
            FileCase file;
            {
                const std::vector<SoupTriangle> soup = MeshGenerator::torusOfAbout(size.triangles);
                file = writeCase(soup, binary, size.label, options);
            }
            benchmark(file, options);
            std::remove(file.path.c_str());
        }
    }
    if (options.big) {
        FileCase identical = writeIdenticalTriangles(10000000, options);
        benchmark(identical, options);
        std::remove(identical.path.c_str());
    }
    return 0;
}
