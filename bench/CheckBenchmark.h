#pragma once

#include <string>

// Times what `stltool check` does with a file (the read by position and the
// mesh health check of what it gives) against the model's read of the same
// file, on generated binary tori of 1M and 5M triangles written into
// directory; prints the medians of `runs` runs of each and their ratio.
void benchmarkMeshCheck(const std::string& directory, int runs);
