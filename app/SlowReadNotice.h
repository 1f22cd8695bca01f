#pragma once

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include <stlmesh/StlModel.h>

// While a read is under way: once it has taken longer than `delaySeconds`,
// the stltool progress line "[1/1] PATH" on `stream` until the read ends, so
// a person at a terminal sees the program working on a big file. A read that
// ends sooner writes nothing, and so does one whose stream is not shown
// (standard error not a terminal). Everything is written from a thread of
// the notice's own; nothing else may write to `stream` while it lives.
class SlowReadNotice {
public:
    SlowReadNotice(std::ostream& stream, bool shown, const std::string& path,
                   double delaySeconds = 1.0);
    // The read has ended: clears the line, if drawn, before it returns, and
    // returns at once when nothing was drawn.
    ~SlowReadNotice();

    SlowReadNotice(const SlowReadNotice&) = delete;
    SlowReadNotice& operator=(const SlowReadNotice&) = delete;

private:
    void showWhileSlow(std::ostream& stream, std::string path, double delaySeconds);

    std::mutex mutex;
    std::condition_variable ended;
    bool readEnded = false;
    std::thread helper;
};

// model.read(path) under a notice on standard error, shown when that is a
// terminal. Returns what the read returns.
bool readWithNotice(stlmesh::StlModel& model, const char* path);
