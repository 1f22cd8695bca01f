#pragma once

#include <string>

// Times the mesh health check against the read of the same file, on
// generated binary tori of 1M and 5M triangles written into directory;
// prints the medians of `runs` runs of each and their ratio.
void benchmarkMeshCheck(const std::string& directory, int runs);
