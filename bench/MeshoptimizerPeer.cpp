#include <meshoptimizer.h>

#include "HeldCorners.h"
#include "Peers.h"

// meshoptimizer's vertex remap on the same corners the weld sees, with the
// position and the normal as the vertex (24 bytes), as an unindexed soup:
// what welding equal position and normal gives, single-threaded. Only the
// remap table is timed, not the remapped arrays.
Contender meshoptimizerRemap() {
    return Contender{"meshopt remap",
                     [](const BenchFile& file, const std::function<void()>& start) {
                         const std::vector<float> corners = HeldCorners(file).positionsAndNormals();
                         const size_t count = corners.size() / 6;
                         std::vector<unsigned int> remap(count);
                         start();
                         meshopt_generateVertexRemap(remap.data(), nullptr, count, corners.data(),
                                                     count, 6 * sizeof(float));
                     }};
}
