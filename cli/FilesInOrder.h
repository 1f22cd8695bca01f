#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Works through many files on a few threads and hands the results over in
// the order of the files, as `stltool info *.stl` prints them.
//
// work(i) runs on a helper thread (any i, in any order); deliver(i, result)
// runs on the calling thread for i = 0, 1, 2, ... in turn. When result i is
// not ready after a second, slow(i) runs once on the calling thread, so that
// a long read can show that it is under way. work must not throw.
template <class Result>
void forEachFileInOrder(size_t fileCount, size_t threadCount,
                        const std::function<Result(size_t)>& work,
                        const std::function<void(size_t, Result&)>& deliver,
                        const std::function<void(size_t)>& slow) {
    std::vector<std::optional<Result>> results(fileCount);
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < fileCount; i = next++) {
            Result result = work(i);
            const std::lock_guard<std::mutex> lock(mutex);
            results[i].emplace(std::move(result));
            ready.notify_all();
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 0; t < std::min(threadCount, fileCount); ++t) {
        // A thread that cannot be started leaves its share to the others.
        try {
            helpers.emplace_back(worker);
        } catch (...) {
            break;
        }
    }
    if (helpers.empty()) worker();
    for (size_t i = 0; i < fileCount; ++i) {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ready.wait_for(lock, std::chrono::seconds(1),
                            [&] { return results[i].has_value(); })) {
            lock.unlock();
            slow(i);
            lock.lock();
            ready.wait(lock, [&] { return results[i].has_value(); });
        }
        Result result = std::move(*results[i]);
        results[i].reset();
        lock.unlock();
        deliver(i, result);
    }
    for (std::thread& helper : helpers) helper.join();
}
