#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>

#include "Peers.h"

// assimp's STL import of the whole file: with no post-processing it gives
// the raw soup (three vertices per facet); with its vertex join it welds
// vertices equal in every attribute, here position and normal.
Contender assimpImport(bool joinIdenticalVertices) {
    const unsigned flags = joinIdenticalVertices ? unsigned(aiProcess_JoinIdenticalVertices) : 0u;
    return Contender{joinIdenticalVertices ? "assimp join" : "assimp",
                     [flags](const BenchFile& file, const std::function<void()>&) {
                         Assimp::Importer importer;
                         importer.ReadFile(file.path, flags);
                     }};
}
