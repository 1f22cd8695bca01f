// The viewer's simplified level against meshoptimizer's simplifiers on one
// model: each builds about TARGET triangles (default 200000) from the model
// read whole, in turn (A B C A B C ...) RUNS times (default 5) so drift of a
// shared machine touches all alike; prints each one's median wall time and
// the triangles it made. Then, with OUTPUT_STEM, writes each result as
// STEM-NAME.stl for pictures (stltool render) to compare with the model's.
//
//   simplify_bench MESH.stl [TARGET] [RUNS] [OUTPUT_STEM]
//
// The contenders: vertex clustering (the viewer's, VertexClustering.h, on the
// model as read), meshopt_simplifySloppy (on the same vertices and indices)
// and meshopt_simplify (edge collapse; it needs shared vertices, so the
// positions are welded first with meshopt_generateVertexRemap, timed with it).

#include <meshoptimizer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "VertexClustering.h"

using stlmesh::StlModel;

namespace {

struct Contender {
    const char* name;
    std::function<StlModel(const StlModel& model, uint32_t target)> simplify;
};

// The model's vertices under the simplified indices: what a viewer would
// upload (unused vertices are left in).
StlModel withIndices(const StlModel& model, const std::vector<unsigned int>& indices,
                     size_t count) {
    StlModel level;
    level.setMesh(model.vertexData(), model.vertexCount(), model.normalData(), model.normalCount(),
                  indices.data(), uint32_t(count));
    return level;
}

const Contender contenders[] = {
    {"vertex clustering",
     [](const StlModel& model, uint32_t target) {
         StlModel level;
         const std::atomic<bool> cancelled{false};
         clusterVertices(model, target, cancelled, level);
         return level;
     }},
    {"meshopt sloppy",
     [](const StlModel& model, uint32_t target) {
         std::vector<unsigned int> indices(model.indexCount());
         const size_t count = meshopt_simplifySloppy(
             indices.data(), model.indexData(), model.indexCount(), model.vertexData(),
             model.vertexCount(), 3 * sizeof(float), size_t(target) * 3, 1.0f, nullptr);
         return withIndices(model, indices, count);
     }},
    {"meshopt simplify",
     [](const StlModel& model, uint32_t target) {
         const size_t vertexCount = model.vertexCount();
         std::vector<unsigned int> remap(vertexCount);
         const size_t unique =
             meshopt_generateVertexRemap(remap.data(), model.indexData(), model.indexCount(),
                                         model.vertexData(), vertexCount, 3 * sizeof(float));
         std::vector<float> positions(unique * 3);
         meshopt_remapVertexBuffer(positions.data(), model.vertexData(), vertexCount,
                                   3 * sizeof(float), remap.data());
         std::vector<unsigned int> welded(model.indexCount());
         meshopt_remapIndexBuffer(welded.data(), model.indexData(), model.indexCount(),
                                  remap.data());
         std::vector<unsigned int> indices(welded.size());
         const size_t count =
             meshopt_simplify(indices.data(), welded.data(), welded.size(), positions.data(),
                              unique, 3 * sizeof(float), size_t(target) * 3, 1.0f, 0, nullptr);
         // Back to the model's vertices: the first corner of each welded one.
         std::vector<unsigned int> first(unique, 0);
         for (size_t v = vertexCount; v-- > 0;) first[remap[v]] = unsigned(v);
         for (size_t i = 0; i < count; ++i) indices[i] = first[indices[i]];
         return withIndices(model, indices, count);
     }},
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: simplify_bench MESH.stl [TARGET] [RUNS] [OUTPUT_STEM]\n");
        return 2;
    }
    const uint32_t target = argc > 2 ? uint32_t(std::atol(argv[2])) : 200000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    StlModel model;
    if (!model.read(argv[1])) {
        std::fprintf(stderr, "simplify_bench: %s: %s\n", argv[1], model.errorText().c_str());
        return 1;
    }
    std::printf("%s: %u triangles, %u vertices, target %u, %d runs each\n", argv[1],
                model.triangleCount(), model.vertexCount(), target, runs);
    const size_t count = sizeof contenders / sizeof contenders[0];
    std::vector<std::vector<double>> seconds(count);
    std::vector<StlModel> results(count);
    for (int run = 0; run < runs; ++run) {
        for (size_t c = 0; c < count; ++c) {
            const auto start = std::chrono::steady_clock::now();
            results[c] = contenders[c].simplify(model, target);
            seconds[c].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    for (size_t c = 0; c < count; ++c) {
        std::printf("%-18s median %8.3f s  %9u triangles\n", contenders[c].name, median(seconds[c]),
                    results[c].triangleCount());
        if (argc > 4) {
            std::string path = std::string(argv[4]) + "-" + contenders[c].name + ".stl";
            std::replace(path.begin(), path.end(), ' ', '-');
            results[c].save(path.c_str(), stlmesh::StlWriteOptions());
        }
    }
    return 0;
}
