#include "ModelRead.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/ProgressLine.h>
#include <stlmesh/StlModel.h>

using stlmesh::PositionMesh;
using stlmesh::ProgressLine;
using stlmesh::readMeshFile;
using stlmesh::readMeshFileByPosition;
using stlmesh::StlModel;

namespace {

// Shows the progress line from a helper thread once the read has taken a
// second, unless the read is done by then.
class SlowReadNotice {
public:
    SlowReadNotice(ProgressLine& line, const std::string& shownPath)
        : progress(line), path(shownPath) {
        // A thread that cannot be started shows no progress.
        try {
            helper = std::thread([this] { waitThenShow(); });
        } catch (...) {
        }
    }
    ~SlowReadNotice() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        if (helper.joinable()) helper.join();
    }

private:
    void waitThenShow() {
        std::unique_lock<std::mutex> lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(1), [this] { return finished; }))
            progress.show(0, path);
    }

    ProgressLine& progress;
    const std::string& path;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread helper;
};

// The read runs on the calling thread, so the model's arrays come from that
// thread's heap, where what the caller allocates once it frees them can
// reuse them: a helper thread's heap would keep them for that thread alone
// (a repair at 1M triangles then took about 100 MB of fresh pages, each
// zeroed by the kernel, where it now takes a few).
bool readShowingProgress(ToolStreams& streams, const std::string& path,
                         const std::function<bool()>& read) {
    ProgressLine progress(streams.err, streams.errIsTerminal, 1);
    if (!streams.errIsTerminal) return read();
    const SlowReadNotice notice(progress, path);
    return read();
}

}  // namespace

bool readModelShowingProgress(ToolStreams& streams, const std::string& path, StlModel& model) {
    return readShowingProgress(streams, path, [&] { return readMeshFile(model, path.c_str()); });
}

bool readPositionMeshShowingProgress(ToolStreams& streams, const std::string& path,
                                     PositionMesh& mesh, std::string& errorText) {
    return readShowingProgress(
        streams, path, [&] { return readMeshFileByPosition(path.c_str(), mesh, errorText); });
}
