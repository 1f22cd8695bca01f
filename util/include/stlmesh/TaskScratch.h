#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace stlmesh {

// Scratch for the tasks of a parallel call (tables, buffers), made on the
// calling thread, one set for each thread that runs the tasks at once and
// lent to a task while it runs: a helper thread then allocates nothing, so
// the C library makes no heap for it, which would keep the memory once
// freed and reserve address space of its own. A task that finds every set
// lent out (more threads than sets) gets a new one. Each set lies on cache
// lines of its own, so that threads writing their sets do not contend.
template <class T>
class TaskScratch {
public:
    // Makes `sets` sets, each passed to prepare (to size its tables, say).
    template <class Prepare>
    TaskScratch(size_t sets, const Prepare& prepare) {
        for (size_t set = 0; set < sets; ++set) {
            all.push_back(std::make_unique<Held>());
            prepare(all.back()->set);
            free.push_back(&all.back()->set);
        }
        free.reserve(all.size() + 64);
    }

    // A set lent to its holder for as long as the loan lives.
    class Loan {
    public:
        Loan(TaskScratch& owner, T& set) : scratch(owner), lent(set) {}
        ~Loan() { scratch.giveBack(lent); }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        T& operator*() const { return lent; }

    private:
        TaskScratch& scratch;
        T& lent;
    };

    Loan borrow() {
        const std::lock_guard<std::mutex> guard(lock);
        if (free.empty()) {
            all.push_back(std::make_unique<Held>());
            return Loan(*this, all.back()->set);
        }
        T* const set = free.back();
        free.pop_back();
        return Loan(*this, *set);
    }

private:
    void giveBack(T& set) {
        const std::lock_guard<std::mutex> guard(lock);
        free.push_back(&set);
    }

    struct alignas(64) Held {
        T set;
    };

    std::mutex lock;
    std::vector<std::unique_ptr<Held>> all;
    std::vector<T*> free;
};

}  // namespace stlmesh
