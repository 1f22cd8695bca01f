#pragma once

// What the preloads share: the definitions they stand in front of, and
// glDrawElements watched, so a preload knows when a frame drew the model
// (the loading frame and an empty scene draw no elements). Included by one
// source file of each preload, which then defines no glDrawElements itself.

#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdlib>

// The definition that `name` would have without the preload.
template <typename Function>
Function nextDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Set by the first draw of at least one element, or of MODEL_DRAW_ELEMENTS
// elements when that is set: a draw of the whole mesh rather than of a
// large file's preview.
inline bool modelDrawn = false;

inline GLsizei leastModelElements() {
    const char* text = std::getenv("MODEL_DRAW_ELEMENTS");
    const long least = text != nullptr ? std::atol(text) : 0;
    return least > 0 ? GLsizei(least) : 1;
}

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static const auto next =
        nextDefinition<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    static const GLsizei least = leastModelElements();
    if (count >= least) modelDrawn = true;
    next(mode, count, type, indices);
}
