#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stlmesh {

// For items stored bucket by bucket and, within a bucket, chunk by chunk:
// counts[chunk * buckets + bucket], each chunk's count of items in each
// bucket, becomes the place where that chunk's first item of the bucket
// goes; bucketStarts gets each bucket's first place and, last, the total.
inline void placeByBucketThenChunk(uint32_t* counts, size_t chunks, size_t buckets,
                                   std::vector<uint32_t>& bucketStarts) {
    bucketStarts.assign(buckets + 1, 0);
    uint32_t total = 0;
    for (size_t bucket = 0; bucket < buckets; ++bucket) {
        bucketStarts[bucket] = total;
        for (size_t chunk = 0; chunk < chunks; ++chunk) {
            uint32_t& count = counts[chunk * buckets + bucket];
            const uint32_t items = count;
            count = total;
            total += items;
        }
    }
    bucketStarts[buckets] = total;
}

}  // namespace stlmesh
