// A fresh process for the memory-limit tests: a forked test program carries
// the free memory of its heap over, which a capped read could use unseen.
// Prints what went wrong, if anything, and exits 0 only when all held.
//
//   stl_limit_probe read HEADROOM_MB SMALL_FILE BIG_FILE
//       reads SMALL_FILE, caps the address space, reads BIG_FILE: that read
//       must fail for want of memory and keep the small mesh
//   stl_limit_probe build HEADROOM_MB FILE
//       reads FILE, caps the address space: the builds and setMesh must
//       leave the mesh as it was, and the smoothing say that it did not run

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fstream>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

using stlmesh::StlModel;

namespace {

// Free memory the heap kept would let a capped step go on unseen: it is
// given back first.
void limitAddressSpace(uint64_t headroom) {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    const rlim_t limit = rlim_t(pages * uint64_t(sysconf(_SC_PAGESIZE)) + headroom);
    const rlimit bounds{limit, limit};
    setrlimit(RLIMIT_AS, &bounds);
}

std::string readFailsAndKeepsTheMesh(uint64_t headroom, const char* small, const char* big) {
    StlModel model;
    if (!model.read(small)) return "small read failed";
    const uint32_t indexCount = model.indexCount(), vertexCount = model.vertexCount();
    const size_t facets = model.getFaceNormals().size();
    limitAddressSpace(headroom);
    if (model.read(big)) return "big read succeeded";
    if (model.getErrorMessage() != "Ran out of memory reading a STL file: " + std::string(big))
        return "message: " + model.getErrorMessage();
    if (model.indexCount() != indexCount || model.vertexCount() != vertexCount ||
        model.getFaceNormals().size() != facets || model.interleavedBytes() != 24 * vertexCount)
        return "previous mesh lost";
    return "";
}

std::string buildsKeepTheMesh(uint64_t headroom, const char* path) {
    StlModel model;
    if (!model.read(path)) return "read failed";
    const std::vector<float> before(model.normalData(),
                                    model.normalData() + 3 * model.normalCount());
    const std::vector<uint32_t> indices(model.indexData(), model.indexData() + model.indexCount());
    limitAddressSpace(headroom);
    if (model.tryBuildSmoothedMesh(30.0f)) return "the smoothing said it ran";
    model.buildIndexedMesh();
    model.setMesh(before.data(), uint32_t(before.size() / 3), before.data(),
                  uint32_t(before.size() / 3), indices.data(), uint32_t(indices.size()));
    // Compared where it lies: nothing may be allocated under the cap.
    if (model.normalCount() * 3 != before.size() ||
        !std::equal(before.begin(), before.end(), model.normalData()) ||
        model.indexCount() != indices.size() || model.interleavedBytes() != 2 * 4 * before.size())
        return "mesh changed";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One heap only: the address space that other threads' heaps reserve
    // would otherwise serve a capped step unseen.
    mallopt(M_ARENA_MAX, 1);
#endif
    const std::string mode = argc > 2 ? argv[1] : "";
    const uint64_t headroom = argc > 2 ? uint64_t(std::atoll(argv[2])) << 20 : 0;
    std::string complaint = "usage: stl_limit_probe read|build HEADROOM_MB FILE...";
    if (mode == "read" && argc == 5)
        complaint = readFailsAndKeepsTheMesh(headroom, argv[3], argv[4]);
    if (mode == "build" && argc == 4) complaint = buildsKeepTheMesh(headroom, argv[3]);
    std::fputs(complaint.c_str(), stdout);
    return complaint.empty() ? 0 : 1;
}
