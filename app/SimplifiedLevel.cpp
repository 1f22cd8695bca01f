/*
 * Builds a coarse copy of the model on a background thread and hands it to the drawing code while
 * the mouse moves the model. Each frame first takes a finished build, then starts one if it is
 * due, then decides which mesh to draw. Only the atomics in LevelBuild are shared during a build;
 * the rest of its result is read after the join. Forgetting and stopping both raise the cancel
 * flag before they join, and the other functions expect to run on the drawing thread.
 */
#include "SimplifiedLevel.h"

#include <atomic>
#include <thread>
#include <utility>

#include <stlmesh/StlModel.h>

#include "BufferObjects.h"
#include "VertexClustering.h"
#include "WindowSystemGl.h"

using stlmesh::StlModel;

namespace {

// One build on a thread of its own: it reads appState.model and writes only
// its own level.
struct LevelBuild {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    bool built = false;
    StlModel level;
    std::thread thread;
};

LevelBuild* running = nullptr;
StlModel level;
bool levelBuilt = false;
bool buildTried = false;
bool levelDrawn = false;  // by the last frame
MeshBuffers levelBuffers;

void runBuild(LevelBuild* build) {
    build->built =
        clusterVertices(appState.model, simplifiedLevelTriangles, build->cancelled, build->level);
    // Stored last: a frame that sees it true with its acquire load also sees the built flag and
    // the level.
    build->done.store(true, std::memory_order_release);
}

void endBuild() {
    if (running == nullptr) return;
    // The thread writes into this object, so it must end before the delete.
    if (running->thread.joinable()) running->thread.join();
    delete running;
    running = nullptr;
}

void takeFinishedBuild() {
    if (running == nullptr || !running->done.load(std::memory_order_acquire)) return;
    if (running->thread.joinable()) running->thread.join();
    if (running->built) {
        level = std::move(running->level);
        levelBuilt = true;
        if (appState.vboAvailable) uploadMeshBuffers(level, levelBuffers);
    }
    // The thread is already joined, so this only frees the build, whether it succeeded or not.
    endBuild();
}

// Once per model: a build that fails (out of memory) is not tried again.
void startBuildWhenDue() {
    if (running != nullptr || buildTried || !appState.simplifyWhileMoving) return;
    if (appState.model.triangleCount() <= simplifiedLevelFrom) return;
    buildTried = true;
    running = new LevelBuild;
    try {
        running->thread = std::thread(runBuild, running);
    } catch (...) {
        // Without a thread the model is simply drawn in full detail.
        delete running;
        running = nullptr;
    }
}

}  // namespace

void forgetSimplifiedLevel() {
    // Raised before the join, so the wait lasts only until the build next polls the flag.
    if (running != nullptr) running->cancelled.store(true, std::memory_order_relaxed);
    endBuild();
    releaseMeshBuffers(levelBuffers);
    level = StlModel();
    levelBuilt = false;
    buildTried = false;
}

bool mouseMovesModel(const AppState& state, double nowSeconds) {
    const bool dragging = state.leftButtonDown || state.rightButtonDown;
    return dragging && nowSeconds - state.lastDragSeconds <= stillAfterSeconds;
}

bool drawSimplifiedLevelNow(double nowSeconds) {
    takeFinishedBuild();
    startBuildWhenDue();
    const bool colored = appState.colorsVisible && !appState.colorMesh.empty();
    levelDrawn = levelBuilt && appState.simplifyWhileMoving && !colored &&
                 mouseMovesModel(appState, nowSeconds);
    return levelDrawn;
}

bool simplifiedLevelDrawn() {
    return levelDrawn;
}

MeshSource simplifiedLevelSource() {
    // An index buffer of 0 means the level was never uploaded, so it is drawn from client memory.
    if (appState.vboEnabled && levelBuffers.index != 0)
        return meshBufferSource(level, levelBuffers, appState.interleavedEnabled);
    return clientArrays(level, appState.interleavedEnabled);
}

uint32_t simplifiedLevelTriangleCount() {
    return levelBuilt ? level.triangleCount() : 0;
}

void waitForSimplifiedLevel() {
    startBuildWhenDue();
    // The build stays in place after this join, with its done flag set, so the next call takes it
    // at once.
    if (running != nullptr && running->thread.joinable()) running->thread.join();
    takeFinishedBuild();
}

void stopSimplifiedLevel() {
    if (running != nullptr) running->cancelled.store(true, std::memory_order_relaxed);
    endBuild();
    if (windowSystemGl().currentDevice() != nullptr) releaseMeshBuffers(levelBuffers);
}
