#include "Startup.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <future>
#include <iostream>

#include <stlmesh/MemoryReuse.h>

#include "AppState.h"
#include "BufferObjects.h"
#include "CommandLine.h"
#include "DefaultModel.h"
#include "DisplayCheck.h"
#include "FileWatch.h"
#include "KeyBindings.h"
#include "LoadReport.h"
#include "LoadingFrame.h"
#include "ModelPreview.h"
#include "ModelReload.h"
#include "MouseControl.h"
#include "SceneRenderer.h"
#include "SimplifiedLevel.h"
#include "SlowReadNotice.h"
#include "VsyncControl.h"

using stlmesh::keepFreedMemoryForReuse;
using stlmesh::measureModel;
using stlmesh::ModelMeasures;
using stlmesh::prefaultMemoryForUpload;
using stlmesh::StlModel;

int setUpWindow(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(appState.windowWidth, appState.windowHeight);
    glutInitWindowPosition(100, 100);
    const int windowId = glutCreateWindow(argv[0]);
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKeyboard);
    glutMouseFunc(onMouseButton);
    glutMotionFunc(onMouseDrag);
    return windowId;
}

namespace {

// Looked up once: the start-up asks for the path several times.
const std::string& defaultModelPath() {
    static const std::string found = findDefaultModel(installedModelFolder);
    return found;
}

bool startedWithoutModel = false;

}  // namespace

const char* chooseModelPath(int argc, char** argv) {
    if (argc == 2) return argv[1];
    return defaultModelPath().empty() ? defaultModelName : defaultModelPath().c_str();
}

bool loadModel(int argc, char** argv, double& loadSeconds) {
    const char* path = chooseModelPath(argc, argv);
    startedWithoutModel = argc != 2 && defaultModelPath().empty();
    watchModelFile(path);
    appTimer.start();
    double spread = 1.0;
    const bool read = readWholeOrSample(appState.model, path, spread);
    if (read && spread > 1.0) {
        const std::string wholePath = path;
        startPreview(
            spread,
            [wholePath](StlModel& model) { return readWithNotice(model, wholePath.c_str()); },
            appTimer);
        return false;
    }
    if (!read) {
        if (startedWithoutModel)
            printNoModelHint(std::cerr);
        else
            reportReadFailure(appState.model);
    }
    appState.model.printSummary();
    appTimer.stop();
    prepareFacetColors();
    loadSeconds = appTimer.elapsedSeconds();
    return true;
}

bool showsNoModelHint() {
    return startedWithoutModel && appState.model.triangleCount() == 0;
}

ModelFrame placeCamera() {
    const ModelFrame frame = computeModelFrame(appState.model.bounds());
    appState.modelCenter = frame.center;
    appState.modelRadius = frame.radius;
    appState.viewDistance = frame.viewDistance;
    return frame;
}

namespace {

// The usage and the version need no window, so they work without a display.
bool answeredWithoutWindow(int argc, char** argv) {
    switch (viewerRequest(argc, argv)) {
        case ViewerRequest::printUsage:
            printUsage(std::cout);
            return true;
        case ViewerRequest::printVersion:
            printVersion(std::cout);
            return true;
        case ViewerRequest::openModel:
            break;
    }
    return false;
}

// Without a display the toolkit gives up with its own message and status 1;
// the hint comes first.
void setUpWindowOrExplain(int argc, char** argv) {
    const DisplayProbe probe(argc, argv);
    if (!probe.found()) printNoDisplayHint(std::cerr);
    setUpWindow(argc, argv);
}

// The measures take a pass over every triangle that neither the upload nor
// the first frame needs, so they are worked out on a thread of their own
// while the upload runs (a tenth of a second at 5M triangles). Without a
// thread the future stays empty and the caller measures.
std::future<ModelMeasures> measureBesideUpload(const StlModel& model) {
    try {
        return std::async(std::launch::async, measureModel, std::cref(model));
    } catch (...) {
        return {};
    }
}

}  // namespace

// Everything the first model frame needs before the main loop; the report
// follows the upload, its lines as they always were.
void finishStartUp(double loadSeconds, const ModelMeasures* measured) {
    std::future<ModelMeasures> measuring;
    if (measured == nullptr) measuring = measureBesideUpload(appState.model);
    const ModelFrame frame = placeCamera();
    setPerspectiveProjection();
    // The driver copies the interleaved and index arrays before the first
    // frame and the separate arrays after it, and needs room for its own
    // work on that frame: about twice the first two in all.
    const StlModel& model = appState.model;
    prefaultMemoryForUpload(2 * (uint64_t(model.interleavedBytes()) + model.indexBytes()));
    setUpBufferObjects();
    const ModelMeasures measures = measured != nullptr ? *measured
                                   : measuring.valid() ? measuring.get()
                                                       : measureModel(appState.model);
    printLoadReport(std::cout, loadSeconds, measures);
    printModelFrame(std::cout, frame);
    printBufferSupport(std::cout);
    disableVsync();
}

int runViewer(int argc, char** argv) {
    const ViewerOptions options = takeViewerOptions(argc, argv);
    if (answeredWithoutWindow(argc, argv)) return 0;
    // The read and the upload of a binary file need about three and a half
    // times its size at their peak.
    keepFreedMemoryForReuse(4 * fileStampOf(chooseModelPath(argc, argv)).size);
    resetAppState(argc, argv);
    appState.simplifyWhileMoving = !options.fullDetail;
    setUpWindowOrExplain(argc, argv);
    setUpGlState();
    // After the model exists and before anything drawn registers its own
    // exit-time state, so the buffers go before the model at exit.
    std::atexit(onExit);
    // Runs before onExit and before the model goes: no build reads it then.
    std::atexit(stopSimplifiedLevel);
    showLoadingFrame(chooseModelPath(argc, argv));
    double loadSeconds = 0.0;
    if (loadModel(argc, argv, loadSeconds)) finishStartUp(loadSeconds, nullptr);
    enterMainLoop();
    return 0;
}
