#pragma once

#include <cstdint>
#include <string>

// The frame the window shows while the model is read, so a person sees the
// program working at once even when a large file takes seconds to read.

// "Loading NAME (SIZE)...": NAME is the file name without its folders, SIZE
// the size in bytes, or in kB, MB or GB (powers of 1000) with one decimal.
// Without a size when the file is not there.
std::string loadingMessage(const std::string& path, bool present, uint64_t sizeBytes);

// The message centred in the window, white on black, into the back buffer
// (no swap). Leaves the projection set to window pixels.
void drawLoadingFrame(const std::string& message);

// Shows the loading frame for `path` once the window is on screen: runs the
// toolkit's events until the frame has been drawn and swapped, for at most a
// quarter of a second. Needs the window of setUpWindow; the viewer's own
// display callback is back in place afterwards. A reshape that comes in
// meanwhile finds no model yet, so the caller sets the projection again
// once the model is read.
void showLoadingFrame(const char* path);
