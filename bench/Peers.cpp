/*
 * Build macros decide which peers are listed; with neither defined the list is empty.
 */
#include "Peers.h"

std::vector<Contender> installedPeers() {
    std::vector<Contender> peers;
#ifdef STL_BENCH_WITH_MESHOPTIMIZER
    peers.push_back(meshoptimizerRemap());
#endif
#ifdef STL_BENCH_WITH_ASSIMP
    peers.push_back(assimpImport(false));
    peers.push_back(assimpImport(true));
#endif
    return peers;
}
