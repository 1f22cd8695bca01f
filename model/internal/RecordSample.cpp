#include "RecordSample.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include <stlmesh/ParallelFor.h>

#include "BinaryStlLayout.h"
#include "RecordCorners.h"

namespace stlmesh {

namespace {

// Records this close together are read in long runs and picked from memory;
// farther apart, each is read on its own. A positioned read costs about 2 us
// here, the time to copy some 16 KiB from the page cache.
constexpr uint64_t kDenseGapBytes = 16384;
constexpr size_t kRunBytes = size_t(1) << 20;
constexpr uint32_t kPicksPerTask = 1 << 14;

uint64_t recordOffset(uint64_t index) {
    return kBinaryRecordsOffset + index * kBinaryRecordBytes;
}

// Picks [first, last) of the sample, read through a window of the file that
// slides forward, or record by record when `runBytes` is 0. Returns the
// first pick not copied (`last` when all were).
uint32_t copyPicks(const InputFile& file, uint64_t recordCount, uint32_t picked, uint32_t first,
                   uint32_t last, size_t runBytes, unsigned char* records) {
    std::vector<unsigned char> window(runBytes);
    const uint64_t end = recordOffset(recordCount);
    uint64_t windowStart = 0;
    size_t windowFilled = 0;
    for (uint32_t i = first; i < last; ++i) {
        const uint64_t offset = recordOffset(uint64_t(i) * recordCount / picked);
        unsigned char* target = records + size_t(i) * kBinaryRecordBytes;
        if (runBytes == 0) {
            if (file.readAt(offset, target, kBinaryRecordBytes) != kBinaryRecordBytes) return i;
            continue;
        }
        if (offset < windowStart || offset + kBinaryRecordBytes > windowStart + windowFilled) {
            windowStart = offset;
            windowFilled = file.readAt(offset, window.data(),
                                       size_t(std::min<uint64_t>(runBytes, end - offset)));
            if (windowFilled < kBinaryRecordBytes) return i;
        }
        std::memcpy(target, &window[size_t(offset - windowStart)], kBinaryRecordBytes);
    }
    return last;
}

}  // namespace

uint32_t gatherSampledRecords(const InputFile& file, uint64_t recordCount, uint32_t picked,
                              unsigned char* records) {
    const bool dense = recordCount / picked * kBinaryRecordBytes <= kDenseGapBytes;
    const size_t runBytes = dense ? kRunBytes : 0;
    const size_t taskCount = (size_t(picked) + kPicksPerTask - 1) / kPicksPerTask;
    std::atomic<uint32_t> copied{picked};
    parallelFor(taskCount, [&](size_t task) {
        const uint32_t first = uint32_t(task * kPicksPerTask);
        const uint32_t last = uint32_t(std::min<uint64_t>(picked, (task + 1) * kPicksPerTask));
        const uint32_t stop = copyPicks(file, recordCount, picked, first, last, runBytes, records);
        if (stop == last) return;
        uint32_t known = copied.load();
        while (stop < known && !copied.compare_exchange_weak(known, stop)) {
        }
    });
    return copied.load();
}

}  // namespace stlmesh
