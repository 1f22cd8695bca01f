#include "ModelPreview.h"

#include <iostream>
#include <utility>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshFormat.h>
#include <stlmesh/ProgressLine.h>
#include <stlmesh/StlModel.h>

#include "AppState.h"
#include "BufferObjects.h"
#include "DefectView.h"
#include "ModelReload.h"
#include "SceneRenderer.h"
#include "SimplifiedLevel.h"
#include "SlowReadNotice.h"
#include "SplatSize.h"
#include "Startup.h"

using stlmesh::MeshFormat;
using stlmesh::meshFormatOfPath;
using stlmesh::ModelMeasures;
using stlmesh::readMeshFile;
using stlmesh::standardErrorIsTerminal;
using stlmesh::StlModel;
using stlmesh::Stopwatch;

namespace {

// Never destroyed while its thread may run: a process that ends during the
// read (Escape) leaves it to the end of the process.
BackgroundRead* wholeRead = nullptr;
BackgroundRead::Reader wholeReader;  // until the first frame of the preview
Stopwatch wholeLoadTimer;
int splatSize = 1;

bool isStlPath(const char* path) {
    MeshFormat format = MeshFormat::stl;
    return !meshFormatOfPath(path, format) || format == MeshFormat::stl;
}

// The sample on screen: its camera, projection and buffers, no report.
void showSample(double spread) {
    placeCamera();
    setPerspectiveProjection();
    setUpBufferObjects();
    prepareFacetColors();
    splatSize = spread > 1.0 ? splatSizeFor(appState.model, spread, appState.windowHeight) : 1;
}

// The whole model in the sample's place, reported as a start-up reports a
// model read whole. The user's orbit stays, the zoom as a multiple of the
// radius, and the path as chosen; the report shows the start-up framing
// all the same.
void showWholeModel(StlModel& whole, bool read, const ModelMeasures* measures) {
    forgetSimplifiedLevel();
    appState.model = std::move(whole);
    if (!read) reportReadFailure(appState.model);
    forgetModelDefects();
    appState.model.printSummary();
    wholeLoadTimer.stop();
    prepareFacetColors();
    const float previousRadius = appState.modelRadius;
    const float previousDistance = appState.viewDistance;
    const bool vboChosen = appState.vboEnabled;
    if (appState.vboAvailable) releaseBuffers();
    finishStartUp(wholeLoadTimer.elapsedSeconds(), measures);
    appState.vboEnabled = appState.vboAvailable && vboChosen;
    appState.viewDistance =
        keptViewDistance(previousDistance, previousRadius, appState.modelRadius);
}

}  // namespace

bool readWholeOrSample(StlModel& model, const char* path, double& spread) {
    spread = 1.0;
    const SlowReadNotice notice(std::cerr, standardErrorIsTerminal(), path);
    // Unknown extensions are read as STL, as readMeshFile reads them.
    if (!isStlPath(path)) return readMeshFile(model, path);
    return model.readSample(path, previewTriangles, spread);
}

void startPreview(double spread, BackgroundRead::Reader reader, const Stopwatch& loadTimer) {
    wholeLoadTimer = loadTimer;
    showSample(spread);
    wholeReader = std::move(reader);
    wholeRead = new BackgroundRead;
}

void startWholeRead() {
    if (wholeRead == nullptr || !wholeReader) return;
    BackgroundRead::Reader reader = std::move(wholeReader);
    wholeReader = nullptr;
    if (wholeRead->start(reader)) return;
    delete wholeRead;
    wholeRead = nullptr;
    StlModel whole;
    const bool read = reader(whole);
    showWholeModel(whole, read, nullptr);
}

bool previewShown() {
    return wholeRead != nullptr;
}

int previewSplatSize() {
    return splatSize;
}

bool showWholeModelWhenRead() {
    if (wholeRead == nullptr || wholeReader || !wholeRead->finished()) return false;
    StlModel whole;
    ModelMeasures measures{0.0, 0.0};
    const bool read = wholeRead->take(whole, measures);
    delete wholeRead;
    wholeRead = nullptr;
    showWholeModel(whole, read, &measures);
    return true;
}

void waitForWholeModel() {
    startWholeRead();
    if (wholeRead != nullptr) wholeRead->wait();
}
