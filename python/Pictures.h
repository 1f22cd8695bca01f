#pragma once

#include <pybind11/pybind11.h>

// stlmesh.render, for a build with the offscreen renderer: a picture of a
// mesh as a numpy array, drawn as `stltool render` draws it.
void bindPictures(pybind11::module_& module);
