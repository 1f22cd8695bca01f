#include "ModelRead.h"

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/ProgressLine.h>
#include <stlmesh/StlModel.h>

#include "FilesInOrder.h"

using stlmesh::ProgressLine;
using stlmesh::readMeshFile;
using stlmesh::StlModel;

bool readModelShowingProgress(ToolStreams& streams, const std::string& path, StlModel& model) {
    ProgressLine progress(streams.err, streams.errIsTerminal, 1);
    bool read = false;
    forEachFileInOrder<bool>(
        1, 1, [&](size_t) { return readMeshFile(model, path.c_str()); },
        [&](size_t, bool& result) { read = result; }, [&](size_t) { progress.show(0, path); });
    return read;
}
