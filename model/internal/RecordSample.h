#pragma once

#include <cstdint>

#include "InputFile.h"

namespace stlmesh {

// Records spread evenly over a binary STL file, for a sample of a file too
// large to read whole: for each i below `picked`, record
// floor(i * recordCount / picked), copied to `records` + 50 i. Reads only
// where the records lie, on several threads; memory beyond `records` is a
// bounded window per thread.
//
// `recordCount` is the number of whole records the file holds (never the
// count it claims), above `picked`; `records` has room for `picked` records.
// Returns how many records were copied: `picked`, or fewer when a read came
// short (the file shrank, or an error), the copied ones then a prefix.
uint32_t gatherSampledRecords(const InputFile& file, uint64_t recordCount, uint32_t picked,
                              unsigned char* records);

}  // namespace stlmesh
