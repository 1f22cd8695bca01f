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
//   stl_limit_probe peak main|helper FILE [streamed]
//       reads FILE on the main thread or on a thread of its own and prints
//       the resident bytes the read added at its peak; with "streamed", an
//       ASCII FILE is welded as it is parsed from its first block on, as a
//       read of a file of more facets than the model holds whole welds it
//   stl_limit_probe fits BYTES main|helper FILE [streamed]
//       caps the address space at BYTES above what the process holds, then
//       reads FILE as above: the read must succeed
//
// The first two run with one heap only, since the address space that other
// threads' heaps reserve would otherwise serve a capped step unseen; the
// last two run as any program does.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <stlmesh/StlModel.h>

#include "StreamedAsciiWeld.h"

using stlmesh::StlModel;

namespace {

// A "Vm...:  1234 kB" line of /proc/self/status, in bytes; 0 when absent.
uint64_t statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
    return 0;
}

void capAddressSpace(uint64_t headroom) {
    const rlim_t limit = rlim_t(statusBytes("VmSize:") + headroom);
    const rlimit bounds{limit, limit};
    setrlimit(RLIMIT_AS, &bounds);
}

// Free memory the heap kept would let a capped step go on unseen: it is
// given back first.
void limitAddressSpace(uint64_t headroom) {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    capAddressSpace(headroom);
}

// The complaint of a read of path, if any.
std::string readFile(const char* path, bool streamed) {
    size_t triangles = 0;
    if (streamed) {
        const std::string failure = streamedWeldTriangles(path, 0, triangles);
        if (!failure.empty()) return "streamed weld: " + failure;
    } else {
        StlModel model;
        if (!model.read(path)) return "read failed: " + model.getErrorMessage();
        triangles = model.triangleCount();
    }
    return triangles > 0 ? "" : "no triangles";
}

// Reads path on the main thread or on a thread started for it, as a
// program that reads in the background does; the complaint, if any.
std::string readOn(const std::string& thread, const char* path, bool streamed) {
    std::string complaint;
    if (thread == "helper") {
        std::thread([&] { complaint = readFile(path, streamed); }).join();
    } else {
        complaint = readFile(path, streamed);
    }
    return complaint;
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
    const std::string mode = argc > 2 ? argv[1] : "";
#ifdef __GLIBC__
    if (mode == "read" || mode == "build") mallopt(M_ARENA_MAX, 1);
#endif
    const uint64_t headroom = argc > 2 ? uint64_t(std::atoll(argv[2])) << 20 : 0;
    std::string complaint =
        "usage: stl_limit_probe read|build HEADROOM_MB FILE... | peak THREAD FILE [streamed] | "
        "fits BYTES THREAD FILE [streamed]";
    const bool streamed = std::string(argv[argc - 1]) == "streamed";
    if (mode == "read" && argc == 5)
        complaint = readFailsAndKeepsTheMesh(headroom, argv[3], argv[4]);
    if (mode == "build" && argc == 4) complaint = buildsKeepTheMesh(headroom, argv[3]);
    if (mode == "peak" && argc == 4 + streamed) {
        const uint64_t before = statusBytes("VmRSS:");
        complaint = readOn(argv[2], argv[3], streamed);
        if (complaint.empty()) {
            std::printf("peak %llu", (unsigned long long)(statusBytes("VmHWM:") - before));
            return 0;
        }
    }
    if (mode == "fits" && argc == 5 + streamed) {
        capAddressSpace(uint64_t(std::atoll(argv[2])));
        complaint = readOn(argv[3], argv[4], streamed);
    }
    std::fputs(complaint.c_str(), stdout);
    return complaint.empty() ? 0 : 1;
}
