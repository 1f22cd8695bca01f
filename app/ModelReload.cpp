#include "ModelReload.h"

#include <iostream>
#include <string>

#include <stlmesh/ModelReport.h>

#include "AppState.h"
#include "BufferObjects.h"
#include "FileWatch.h"
#include "SceneRenderer.h"
#include "SlowReadNotice.h"
#include "Startup.h"

using stlmesh::keptViewDistance;
using stlmesh::ModelFrame;
using stlmesh::printLoadReport;
using stlmesh::printModelFrame;
using stlmesh::StlModel;
using stlmesh::Stopwatch;

namespace {

std::string watchedPath;
FileWatch watchedFile;

// The new box gives the centre and the depth range; the orbit and the zoom
// the user chose stay, the zoom as a multiple of the model's radius.
void refitCamera() {
    const float previousRadius = appState.modelRadius;
    const float previousDistance = appState.viewDistance;
    const ModelFrame frame = placeCamera();
    appState.viewDistance = keptViewDistance(previousDistance, previousRadius, frame.radius);
    printModelFrame(std::cout, frame);
    setPerspectiveProjection();
}

}  // namespace

void reportReadFailure(const StlModel& model) {
    std::cerr << "stlview: " << model.getErrorMessage() << std::endl;
}

void watchModelFile(const char* path) {
    watchedPath = path;
    watchedFile.remember(fileStampOf(watchedPath));
}

bool reloadModel() {
    // Stamped before the read: a file still being written while it is read
    // differs from this stamp afterwards, and the next look reads it again.
    // A read that fails is tried again only after the next change.
    watchedFile.remember(fileStampOf(watchedPath));
    StlModel& model = appState.model;
    Stopwatch loadTimer;
    if (!readWithNotice(model, watchedPath.c_str())) {
        reportReadFailure(model);
        return false;
    }
    model.printSummary();
    loadTimer.stop();
    printLoadReport(std::cout, loadTimer.elapsedSeconds(), model);
    refitCamera();
    prepareFacetColors();
    if (appState.vboAvailable) {
        releaseBuffers();
        uploadModelBuffers();
    }
    return true;
}

void reloadModelWhenChanged(double nowSeconds) {
    if (watchedFile.lookDue(nowSeconds) && watchedFile.changed(fileStampOf(watchedPath)))
        reloadModel();
}
