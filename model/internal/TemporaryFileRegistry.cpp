#include "TemporaryFileRegistry.h"

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace stlmesh::temporaryFiles {
namespace {

// A slot's folder is -1 when free, -2 while it is being filled; the handler
// reads only slots whose folder is a descriptor.
struct Slot {
    std::atomic<int> folder{-1};
    char name[kLongestName];
};

constexpr int kSlotCount = 64;
Slot slots[kSlotCount];

const int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeAndReraise(int signalNumber) {
    for (Slot& slot : slots) {
        const int folder = slot.folder.load();
        if (folder >= 0) ::unlinkat(folder, slot.name, 0);
    }
    // SA_RESETHAND restored the default action; the signal is blocked until
    // the handler returns, and then ends the process.
    ::raise(signalNumber);
}

void installHandler() {
    for (const int signalNumber : kHandledSignals) {
        struct sigaction current;
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0) {
            continue;
        }
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = removeAndReraise;
        action.sa_flags = SA_RESETHAND;
        sigfillset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace

int hold(int folder, const char* name) {
    static std::once_flag installed;
    std::call_once(installed, installHandler);
    if (folder < 0 || std::strlen(name) >= size_t(kLongestName)) return -1;
    for (int i = 0; i < kSlotCount; ++i) {
        int expected = -1;
        if (!slots[i].folder.compare_exchange_strong(expected, -2)) continue;
        std::strcpy(slots[i].name, name);
        slots[i].folder.store(folder);
        return i;
    }
    return -1;
}

void release(int slot) {
    if (slot >= 0 && slot < kSlotCount) slots[slot].folder.store(-1);
}

}  // namespace stlmesh::temporaryFiles

#else

namespace stlmesh::temporaryFiles {

int hold(int, const char*) {
    return -1;
}

void release(int) {}

}  // namespace stlmesh::temporaryFiles

#endif
