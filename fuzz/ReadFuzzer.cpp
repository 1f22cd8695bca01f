// Reads arbitrary bytes as an STL file with the production reader and with
// the reference reader, and stops at the first difference in any output:
// a crash, a sanitizer report or a different bit is a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "ModelComparison.h"
#include "ReferenceStlModel.h"
#include "StlModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FuzzFile::write(data, size);
    StlModel model;
    ReferenceStlModel reference;
    const bool modelRead = model.read(path.c_str());
    const bool referenceRead = reference.read(path.c_str());
    const std::string difference = ModelComparison::firstDifference(model, reference);
    if (modelRead != referenceRead || !difference.empty()) {
        std::fprintf(stderr, "fast and reference reads differ: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
