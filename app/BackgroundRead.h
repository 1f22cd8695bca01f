#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <stlmesh/ModelMeasures.h>
#include <stlmesh/StlModel.h>

// One read of a model on a thread of its own, into a model of its own, and
// the model's measures taken there after it: what the viewer shows waits for
// neither. The thread touches nothing but this object and what the reader
// touches, so the object must outlive the thread: once started, it is to be
// destroyed only after take() or wait() (a process that ends first, from
// exit, keeps it alive as leaked memory; the thread ends with the process).
class BackgroundRead {
public:
    // Fills the model given (a fresh one) and returns whether the read
    // succeeded, as StlModel::read does.
    using Reader = std::function<bool(stlmesh::StlModel& model)>;

    BackgroundRead() = default;
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Runs `reader`, then the measures, on a new thread. Returns false, with
    // nothing started, when no thread can be had (the caller then reads
    // itself).
    bool start(Reader reader);

    // Whether the reader and the measures have ended; never blocks.
    bool finished() const { return done.load(std::memory_order_acquire); }

    // Blocks until finished().
    void wait();

    // After finished(): moves the model read into `model`, sets `measures`
    // and returns what the reader returned. Once only.
    bool take(stlmesh::StlModel& model, stlmesh::ModelMeasures& measures);

private:
    void run();

    Reader reader;
    stlmesh::StlModel loaded;
    stlmesh::ModelMeasures measured{0.0, 0.0};
    bool succeeded = false;
    std::atomic<bool> done{false};
    std::thread thread;
};
