#pragma once

// What the preloads share: the definitions they stand in front of, and
// glDrawElements watched, so a preload knows when a frame drew the model
// (the loading frame and an empty scene draw no elements). Included by one
// source file of each preload, which then defines no glDrawElements itself.

#include <GL/gl.h>
#include <dlfcn.h>

// The definition that `name` would have without the preload.
template <typename Function>
Function nextDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Set by the first draw of at least one element.
inline bool modelDrawn = false;

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static const auto next =
        nextDefinition<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    if (count > 0) modelDrawn = true;
    next(mode, count, type, indices);
}
