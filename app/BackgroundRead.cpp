/*
 * Runs a reader and then the measuring on a second thread, and hands both results over once that
 * thread has been joined.
 */
#include "BackgroundRead.h"

#include <utility>

using stlmesh::measureModel;
using stlmesh::ModelMeasures;
using stlmesh::StlModel;

BackgroundRead::~BackgroundRead() {
    wait();
}

bool BackgroundRead::start(Reader newReader) {
    reader = std::move(newReader);
    try {
        thread = std::thread(&BackgroundRead::run, this);
    } catch (...) {
        return false;
    }
    return true;
}

void BackgroundRead::wait() {
    if (thread.joinable()) thread.join();
}

bool BackgroundRead::take(StlModel& model, ModelMeasures& measures) {
    wait();
    model = std::move(loaded);
    measures = measured;
    return succeeded;
}

void BackgroundRead::run() {
    succeeded = reader(loaded);
    measured = measureModel(loaded);
    // This release store pairs with the acquire load in finished(), so a caller that sees true
    // also sees the results written before it.
    done.store(true, std::memory_order_release);
}
