#pragma once

// The named temporary files being written, for removal when SIGINT, SIGTERM
// or SIGHUP ends the process: each is held as an open folder and a short
// name in it, so the handler only calls unlinkat, which is safe in a signal
// handler, and finds the file even after the working directory changed.
//
// The handler is installed at the first registration, for each of the three
// signals whose action is still the default one; a program that handles or
// ignores a signal itself keeps its own action. After removing the files
// the handler restores the default action and raises the signal again, so
// the process ends as the signal says. A bounded number of files is held at
// once; beyond it a file is written without this cleanup. POSIX only.
namespace stlmesh::temporaryFiles {

// Names at most this long (the terminating zero included) are held.
constexpr int kLongestName = 32;

// Registers `name` in the folder open as `folder` and returns a slot number
// for release, or -1 when it is not held (too long, or no slot free).
int hold(int folder, const char* name);

// Forgets the file of `slot` (after it was renamed or removed); -1 is
// ignored.
void release(int slot);

}  // namespace stlmesh::temporaryFiles
