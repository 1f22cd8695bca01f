#include "StlFileFacts.h"

#include "InputFile.h"
#include "StlEncoding.h"

StlFileFacts probeStlFile(const std::string& path) {
    StlFileFacts facts;
    InputFile file;
    if (!file.open(path)) return facts;
    facts.sizeBytes = file.size();
    facts.ascii = detectStlEncoding(file.stream(), file.size()) != StlEncoding::binary;
    return facts;
}
