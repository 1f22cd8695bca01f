/*
 * Draws meshes for Python, either as a numpy array through the offscreen renderer or as a PNG file
 * through the stltool command run in this process. Both ways turn their Python arguments into C++
 * values first, then release the GIL and take one process-wide mutex for the drawing. Failures are
 * carried out of that section as text or a status and become Python exceptions only once the GIL
 * is held again.
 */
#include "Pictures.h"

#include <fcntl.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

#include "ExitCode.h"
#include "MeshObject.h"
#include "OffscreenRenderer.h"
#include "RenderOptions.h"
#include "StlTool.h"

namespace py = pybind11;
using stlmesh::StlModel;

namespace {

// One offscreen context at a time in the process: GL drivers differ in how
// far they take contexts on several threads.
std::mutex renderingMutex;

// The names of a table's rows, as a ValueError lists them.
template <class Named>
std::string namesOf(const std::vector<Named>& table) {
    // Each name brings its own leading space, so rows a and b give " a b" and the caller's text
    // ends in "one of" without a space.
    std::string names;
    for (const Named& named : table) names += std::string(" ") + named.name;
    return names;
}

RenderOptions optionsFor(std::pair<int, int> size, const std::string& view, const std::string& mode,
                         bool axes, const std::string& background) {
    RenderOptions options;
    options.width = size.first;
    options.height = size.second;
    // Both sides are checked before they can size a picture, so zero and negative values never
    // reach the renderer.
    if (options.width < 1 || options.height < 1 || options.width > largestPictureSide ||
        options.height > largestPictureSide) {
        throw py::value_error("size: each side is from 1 to " + std::to_string(largestPictureSide) +
                              " pixels");
    }
    if (!applyNamedView(view, options))
        throw py::value_error("view: one of" + namesOf(namedViews()));
    if (!applyNamedMode(mode, options))
        throw py::value_error("mode: one of" + namesOf(namedModes()));
    if (!parseColor(background, options.background)) {
        throw py::value_error("background: black, white, grey, transparent, #RRGGBB or #RRGGBBAA");
    }
    options.axesVisible = axes;
    return options;
}

// Numpy's shape puts the height first: 800 by 600 pixels become (600, 800, 4), or 1,920,000 bytes.
// The copy runs over all of picture.pixels, which therefore must hold exactly height * width * 4
// bytes. The array owns its copy and outlives the picture.
py::array pictureArray(RgbaImage& picture) {
    py::array_t<uint8_t> pixels({picture.height, picture.width, 4});
    std::copy(picture.pixels.begin(), picture.pixels.end(), pixels.mutable_data());
    return std::move(pixels);
}

py::array render(const py::object& meshOrPath, std::pair<int, int> size, const std::string& view,
                 const std::string& mode, bool axes, const std::string& background) {
    // The options come first so that a misspelt view or colour raises before a possibly long file
    // read.
    const RenderOptions options = optionsFor(size, view, mode, axes, background);
    // A mesh is copied as a handle that shares its model, which keeps the model alive while the
    // GIL is released. Anything else goes to the package's read with its defaults, so a path is
    // read strictly and without smoothing.
    const MeshObject mesh =
        py::isinstance<MeshObject>(meshOrPath)
            ? meshOrPath.cast<MeshObject>()
            : py::module_::import("stlmesh").attr("read")(meshOrPath).cast<MeshObject>();
    RgbaImage picture;
    bool drawn = false;
    std::string error;
    {
        // The GIL is released before waiting for the mutex, so a queued picture does not stop
        // other Python threads. On leaving the block the renderer is destroyed first, then the
        // mutex unlocked, then the GIL taken back: nobody waits for the GIL here while holding the
        // mutex.
        py::gil_scoped_release unlocked;
        const std::lock_guard<std::mutex> lock(renderingMutex);
        OffscreenRenderer renderer;
        mesh.useExclusively(
            [&](StlModel& model) { drawn = renderer.render(model, options, picture); });
        // The text is copied out because the renderer ends with this block, while the exception
        // has to wait for the GIL.
        if (!drawn) error = renderer.error();
    }
    if (!drawn) throw std::runtime_error("no offscreen GL: " + error);
    return pictureArray(picture);
}

bool opensForReading(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

// The first line stltool printed on its error stream, without its name.
std::string toolMessage(const std::string& printed) {
    // Without a newline find gives npos, and substr then takes the whole text. The prefix is nine
    // characters long: "stltool: cannot write" becomes "cannot write".
    const std::string line = printed.substr(0, printed.find('\n'));
    return line.rfind("stltool: ", 0) == 0 ? line.substr(9) : line;
}

// `stltool thumbnail` itself, so that the picture, its sampling of big files
// and its PNG are those the file managers get.
void thumbnail(const std::string& inPath, const std::string& outPath, int size) {
    const std::string sizeText = std::to_string(size);
    // The array holds bare pointers into sizeText and the two paths, which must live until the
    // tool returns. The "--" ends the options, so a path that starts with a dash is still taken as
    // a path.
    const char* const arguments[] = {"stltool", "thumbnail",    "-s",           sizeText.c_str(),
                                     "--",      inPath.c_str(), outPath.c_str()};
    std::ostringstream out, err;
    ToolStreams streams{out, err, false};
    int status = 0;
    {
        py::gil_scoped_release unlocked;
        const std::lock_guard<std::mutex> lock(renderingMutex);
        status = runStlTool(int(std::size(arguments)), arguments, streams);
    }
    if (status == kExitSuccess) return;
    if (status == kExitUsageError) throw py::value_error(toolMessage(err.str()));
    // The read's own exception, with the library's message, for an input
    // that does not open; else the picture could not be drawn or written.
    if (!opensForReading(inPath)) MeshObject::read(inPath, std::nullopt);
    // Control also gets here if the input did not open a moment ago but the read then succeeded.
    // OSError built from a single argument sets no filename, so the output path is attached
    // afterwards.
    py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(toolMessage(err.str()));
    error.attr("filename") = py::module_::import("os").attr("fsdecode")(py::bytes(outPath));
    PyErr_SetObject(PyExc_OSError, error.ptr());
    throw py::error_already_set();
}

}  // namespace

void bindPictures(py::module_& module) {
    module.def("render", &render, py::arg("mesh_or_path"), py::kw_only(),
               py::arg("size") = std::make_pair(800, 600), py::arg("view") = "iso",
               py::arg("mode") = "fill", py::arg("axes") = true, py::arg("background") = "black",
               R"(A picture of a mesh (or of the STL file at a path), drawn without a window
by the renderer of `stltool render`, lit as the viewer lights it, on a plain
background: (height, width, 4) uint8 RGBA, top row first.
size is (width, height) in pixels; view one of iso, front, back, left, right,
top, bottom; mode fill, wire or points (the triangles filled, their edges or
their corners); background black, white, grey, transparent, #RRGGBB or
#RRGGBBAA. Raises ValueError for other values, RuntimeError when no offscreen
GL context can be had, and what stlmesh.read raises for a path.)");
    module.def(
        "thumbnail",
        [](const py::object& inPath, const py::object& outPath, int size) {
            const py::object fsencode = py::module_::import("os").attr("fsencode");
            thumbnail(fsencode(inPath).cast<std::string>(), fsencode(outPath).cast<std::string>(),
                      size);
        },
        py::arg("path"), py::arg("out_png"), py::kw_only(), py::arg("size") = 256,
        R"(Writes the PNG thumbnail that `stltool thumbnail` writes for file managers: a
square of size pixels, transparent background, seen from the iso view, drawn
from a bounded sample of a big file. The PNG replaces out_png only once
complete. Raises what stlmesh.read raises for an input that does not open,
ValueError for a size outside 1 to 16384, OSError when the picture cannot be
drawn or written.)");
}
