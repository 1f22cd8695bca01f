/*
 * Compares a plain model read with the read by position followed by the health check, on the same
 * file. For each size it generates a torus, writes it to disk, times both jobs through
 * medianMilliseconds, prints a row and removes the file. The second job includes its own read, so
 * the ratio is that of two whole jobs.
 */
#include "CheckBenchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <stlmesh/MeshHealth.h>
#include <stlmesh/PositionMesh.h>
#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "StlEncoder.h"

using stlmesh::checkMeshHealth;
using stlmesh::MeshHealth;
using stlmesh::PositionMesh;
using stlmesh::readPositionMesh;
using stlmesh::StlModel;

namespace {

// Needs at least one run, as the middle element of an empty list doesn't exist. With an even count
// it takes the upper of the two middle times: the third smallest of 4.
double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

// Both in this process, one after the other, so that they meet the same
// warm heap; the read's own table above times reads in fresh processes.
void benchmarkMeshCheck(const std::string& directory, int runs) {
    std::printf(
        "\ncheck (read by position, then checked) vs read, medians of %d runs, "
        "binary tori\n",
        runs);
    std::printf("%9s %9s | %9s %9s | %10s\n", "tris", "size MB", "read ms", "check ms",
                "check/read");
    for (const uint32_t triangles : {1000000u, 5000000u}) {
        const std::string path = directory + "/bench_check.stl";
        const std::string bytes = StlEncoder::binary(MeshGenerator::torusOfAbout(triangles));
        StlEncoder::writeFile(path, bytes);
        // The model is made inside the timed work, so each run starts with an empty one, and
        // freeing it counts too.
        const double readMs = medianMilliseconds(runs, [&] {
            StlModel model;
            model.read(path.c_str());
        });
        // Kept outside the timed work so that the row below can print the last run's triangle
        // count and verdict.
        MeshHealth health;
        const double checkMs = medianMilliseconds(runs, [&] {
            PositionMesh mesh;
            std::string error;
            readPositionMesh([&](StlModel& model) { return model.read(path.c_str()); }, mesh,
                             error);
            checkMeshHealth(std::move(mesh), health);
        });
        std::printf("%9u %9.1f | %9.1f %9.1f | %10.2f%s\n", health.triangleCount,
                    double(bytes.size()) / (1024.0 * 1024.0), readMs, checkMs, checkMs / readMs,
                    health.isSound() ? "" : "  (not sound!)");
        // Shows each row at once, before the next, longer size begins.
        std::fflush(stdout);
        std::remove(path.c_str());
    }
}
