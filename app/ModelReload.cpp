#include "ModelReload.h"

#include <iostream>
#include <string>
#include <utility>

#include <stlmesh/ShownName.h>
#include <stlmesh/StlFileFacts.h>

#include "AppState.h"
#include "BufferObjects.h"
#include "DefectView.h"
#include "FileWatch.h"
#include "LoadReport.h"
#include "ModelPreview.h"
#include "SceneRenderer.h"
#include "SimplifiedLevel.h"
#include "SlowReadNotice.h"
#include "Startup.h"

using stlmesh::judgeStlFile;
using stlmesh::shownName;
using stlmesh::StlFileVerdict;
using stlmesh::StlModel;
using stlmesh::Stopwatch;

namespace {

std::string watchedPath;
FileWatch watchedFile;

// A file read while an exporter rewrites it in place is often empty (just
// truncated) or a binary file shorter than its count: it is not ready, and
// the model on screen stays. Once the file has looked the same for a look
// interval it is read again; still not ready then, that is said once, and
// the next change brings the next try.
struct NotReady {
    bool waiting = false;   // the last read found the file not ready
    bool reported = false;  // and the retry after a stable look said so
};
NotReady notReady;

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

// The viewer's model becomes `loaded`: its report, the camera refitted,
// the buffers uploaded again, its defects found anew when next shown.
void showModel(StlModel& loaded, Stopwatch& loadTimer) {
    StlModel& model = appState.model;
    forgetSimplifiedLevel();
    model = std::move(loaded);
    forgetModelDefects();
    model.printSummary();
    loadTimer.stop();
    printLoadReport(std::cout, loadTimer.elapsedSeconds(), model);
    refitCamera();
    prepareFacetColors();
    if (appState.vboAvailable) {
        releaseBuffers();
        uploadModelBuffers();
    }
}

// Reads the watched file beside the model shown and takes it only when it
// holds a model. With reportNotReady it says at once why not; else only
// notReady knows, for the retry.
bool readWatchedFile(bool reportNotReady) {
    // Stamped before the read: a file still being written while it is read
    // differs from this stamp afterwards, and the next look reads it again.
    // A read that fails is tried again only after the next change.
    watchedFile.remember(fileStampOf(watchedPath));
    StlModel loaded;
    Stopwatch loadTimer;
    if (!readWithNotice(loaded, watchedPath.c_str())) {
        notReady = NotReady();
        reportReadFailure(loaded);
        return false;
    }
    const StlFileVerdict verdict = judgeStlFile(loaded.fileFacts(), loaded.triangleCount());
    if (!verdict.problem.empty()) {
        notReady.waiting = true;
        notReady.reported = reportNotReady;
        if (reportNotReady) {
            std::cerr << "stlview: " << watchedPath << ": not ready: " << verdict.problem
                      << "; the model shown stays" << std::endl;
        }
        return false;
    }
    notReady = NotReady();
    showModel(loaded, loadTimer);
    return true;
}

}  // namespace

void reportReadFailure(const StlModel& model) {
    std::cerr << "stlview: " << shownName(model.getFilePath() + model.getFileName()) << ": "
              << model.errorText() << std::endl;
}

void watchModelFile(const char* path) {
    watchedPath = path;
    watchedFile.remember(fileStampOf(watchedPath));
}

bool reloadModel() {
    // The whole model of start-up is on its way; it is read afresh anyway.
    if (previewShown()) return false;
    return readWatchedFile(true);
}

void reloadModelWhenChanged(double nowSeconds) {
    if (!watchedFile.lookDue(nowSeconds)) return;
    if (watchedFile.changed(fileStampOf(watchedPath))) {
        readWatchedFile(false);
    } else if (notReady.waiting && !notReady.reported) {
        readWatchedFile(true);
    }
}
