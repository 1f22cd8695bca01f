// The Python module stlmesh (as stlmesh._stlmesh, which the package's
// __init__.py re-exports): the mesh library's read, arrays, reports, builds
// and writers, in Python's conventions.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include <stlmesh/ParallelFor.h>
#include <stlmesh/Version.h>

#include "ArrayViews.h"
#include "MeshObject.h"
#include "PythonErrors.h"
#include "ReportDict.h"

#ifdef STLMESH_PYTHON_RENDER
#include "Pictures.h"
#endif

namespace py = pybind11;
using stlmesh::FacetColor;
using stlmesh::Float3;
using stlmesh::Matrix4;
using stlmesh::StlModel;

namespace {

// A str, bytes or os.PathLike path as the bytes the file system takes.
std::string fileSystemPath(const py::object& path) {
    // os.fsencode does the type check, so an object that is no str, bytes or path-like raises
    // TypeError here, before the library sees a path. It encodes a str with Python's file system
    // encoding and passes bytes through, so a name that is not UTF-8 arrives intact.
    return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

// A 4x4 matrix as numpy writes it (row-major, acting on column vectors, the
// translation in the last column) as the library's column-major Matrix4.
Matrix4 matrixFrom(const py::object& transform) {
    // ensure takes whatever numpy can turn into float32, such as nested lists or a float64 array,
    // converting where the type or layout differs. On failure it clears Python's error and returns
    // an empty handle instead of throwing.
    const auto matrix =
        py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(transform);
    // The order of the tests matters: the empty handle has to be ruled out before ndim is asked,
    // and the number of dimensions before shape(1), which throws for an array with fewer than two.
    if (!matrix || matrix.ndim() != 2 || matrix.shape(0) != 4 || matrix.shape(1) != 4) {
        throw py::value_error("transform must be a 4x4 matrix");
    }
    Matrix4 columnMajor{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The column picks the block of four and the row the place within it. An x
            // translation, at row 0 and column 3 for numpy, lands at index 12; the element at row
            // 1 and column 0 lands at index 1. Swapping the two would transpose the matrix and put
            // the translation where the bottom row belongs.
            columnMajor[column * 4 + row] = matrix.at(row, column);
        }
    }
    return columnMajor;
}

const char* const kModuleDoc =
    R"(Triangle meshes from STL files, read and welded by the stlmesh library.

    mesh = stlmesh.read("part.stl")
    mesh.info()["volume"], mesh.check()["sound"]
    mesh.vertices, mesh.triangles          # numpy arrays, no copy

Arrays view the library's memory: they are read-only and keep the mesh
alive. Every read, write, check and smoothing runs without the GIL, so
Python threads read files in parallel.)";

const char* const kMeshDoc = R"(A welded triangle mesh: vertices with their normals, triangles as
indices into them. Made by stlmesh.read or stlmesh.from_arrays, never changed
afterwards; the array properties are read-only views of its memory that keep
it alive (use .copy() for a writable array).)";

const char* const kReadDoc = R"(Reads a mesh file and welds it into an indexed mesh.

The reader is chosen by the extension: .obj, .ply, .off and .3mf (where the
build has lib3mf) by their readers, anything else as ASCII or binary STL.

Corners at the same position with exactly the same normal become one vertex.
With smooth_degrees, corners at one position whose face normals lie within
that angle are welded into one vertex with the mean normal (smooth shading).

A file that is not a model (no triangles, fewer records than its header
claims) raises stlmesh.StlError, as stltool info refuses it; with
strict=False the read returns what the file holds instead. What the read
mended or passed over (bytes after the records, malformed facets) is
warned of with stlmesh.StlWarning.

Raises FileNotFoundError, PermissionError or IsADirectoryError (OSError
subclasses with the library's message and the path), stlmesh.StlError for a
path that is not a regular file, MemoryError when memory runs out.)";

const char* const kFromArraysDoc =
    R"(A mesh of your own arrays, copied: vertices (n, 3) and triangles (m, 3)
of indices into them, and optionally per-vertex normals (n, 3); without
them the normals are zero vectors (call .smoothed() for shading normals).
Floats are rounded to float32. Raises ValueError for a wrong shape or an
index outside [0, n).)";

const char* const kWriteDoc =
    R"(Writes the mesh to a file, as the library writes: the format follows the
extension (.stl, .obj, .ply, .off, .3mf where the build has lib3mf; another
extension raises ValueError). binary chooses STL's and PLY's encoding; the
other formats have one each.

The file is written beside its target and renamed over it once complete, so a
failure never destroys what the path held. transform is a 4x4 matrix (numpy's
row-major layout, acting on column vectors: translation in the last column)
applied to the written positions, its upper-left 3x3 to the normals. Raises
OSError subclasses as read does, MemoryError when memory runs out.)";

const char* const kInfoDoc =
    R"(What stltool info --json reports, as a dict with the same keys and values
(without "file"): encoding, file size, read time, counts, bounding box, surface
area, volume, centre, bounding radius. A mesh not read from a file reports a
binary file of 0 bytes read in 0 s. JSON's null (no infinity or NaN) is the
float itself here.)";

const char* const kCheckDoc =
    R"(What stltool check --json reports, as a dict with the same keys and values
(without "file"): edge and triangle counts, then the verdicts closed,
manifold, consistently_wound and sound.)";

const char* const kLimitCoresDoc =
    R"(Caps the cores the library's calls spread over, in the whole process, at
cores (0 lifts the cap; without one, every core of the process's affinity).
Many processes that read at once on one machine, one per core (a batch
run's workers), each take one: each taking every core would start many
times the cores in threads, which only take turns.)";

// No constructor is bound, so calling Mesh() from Python raises TypeError and a mesh comes only
// from the functions that return one. The getters that give array views take the Python object
// rather than a MeshObject reference, because the view needs that object as its owner: a view must
// not outlive the model whose memory it shows.
void bindMesh(py::module_& module) {
    py::class_<MeshObject>(module, "Mesh", kMeshDoc)
        .def_property_readonly(
            "vertices",
            [](py::object self) {
                // The cast gives a reference to the MeshObject inside self, not a copy, and raises
                // if self is of another type. The same pattern serves the other view getters.
                const StlModel& model = self.cast<const MeshObject&>().model();
                return floatRowsView(model.vertexData(), model.vertexCount(), 3, self);
            },
            "Vertex positions, (n, 3) float32.")
        .def_property_readonly(
            "normals",
            [](py::object self) {
                const StlModel& model = self.cast<const MeshObject&>().model();
                return floatRowsView(model.normalData(), model.normalCount(), 3, self);
            },
            "Vertex normals, (n, 3) float32, one per row of vertices.")
        .def_property_readonly(
            "triangles",
            [](py::object self) {
                const StlModel& model = self.cast<const MeshObject&>().model();
                // The row count is the number of triangles, not of indices: 12 triangles give
                // shape (12, 3) over 36 consecutive indices.
                return indexRowsView(model.indexData(), model.triangleCount(), 3, self);
            },
            "Triangles, (m, 3) uint32: three rows of vertices each, counter-clockwise seen from "
            "outside.")
        .def_property_readonly(
            "face_normals",
            [](py::object self) {
                const StlModel& model = self.cast<const MeshObject&>().model();
                // The vector is read as one flat run of floats, three to a row, so Float3 has to
                // stay exactly three packed floats. It is bound by reference because the view
                // keeps pointing at its elements after this getter returns; a local copy would
                // leave the array dangling.
                const std::vector<Float3>& normals = model.getFaceNormals();
                return floatRowsView(reinterpret_cast<const float*>(normals.data()), normals.size(),
                                     3, self);
            },
            "One normal per facet read, (f, 3) float32, as the file gave it (computed from the "
            "corners where it gave none); empty for a mesh made from arrays.")
        .def_property_readonly(
            "facet_colors",
            [](py::object self) {
                const StlModel& model = self.cast<const MeshObject&>().model();
                const std::vector<FacetColor>& colors = model.facetColors();
                // Each row of the view is four bytes, so a field added to FacetColor or padding
                // within it would shift every colour after the first. This stops the build
                // instead.
                static_assert(sizeof(FacetColor) == 4, "FacetColor must be four packed bytes");
                return byteRowsView(reinterpret_cast<const uint8_t*>(colors.data()), colors.size(),
                                    4, self);
            },
            "Facet colours from a binary file's attribute bytes, (f, 4) uint8 RGBA in the order "
            "of face_normals; alpha 0 where a facet has no colour of its own. Empty (0, 4) for a "
            "file without colour.")
        .def_property_readonly(
            "path",
            [](const MeshObject& mesh) -> py::object {
                // The stored path goes back through bytes and os.fsdecode because pybind11 turns a
                // std::string into a str as strict UTF-8, which would raise for a file name in
                // another encoding. fsdecode reverses the fsencode that was applied when the path
                // came in.
                if (!mesh.file()) return py::none();
                return py::module_::import("os").attr("fsdecode")(py::bytes(mesh.file()->path));
            },
            "The path the mesh was read from, or None.")
        .def(
            "corners",
            [](py::object self) -> py::object {
                // Indexing with an integer array makes numpy replace each index by its row of
                // vertices: triangles of shape (12, 3) into vertices of shape (8, 3) give (12, 3,
                // 3). Such indexing copies, so unlike the views the result is writable and does
                // not hold on to the mesh's memory.
                return self.attr("vertices")[self.attr("triangles")];
            },
            "The triangles' corner positions, (m, 3, 3) float32, a new array: numpy-stl's "
            "Mesh.vectors.")
        .def(
            "info", [](const MeshObject& mesh) { return reportDict(mesh.info()); }, kInfoDoc)
        .def(
            "check", [](const MeshObject& mesh) { return reportDict(mesh.check()); }, kCheckDoc)
        .def("smoothed", &MeshObject::smoothed, py::arg("crease_degrees"),
             "A new mesh welded again from the face normals: corners at one position whose "
             "face normals lie within crease_degrees share one vertex with their mean normal. "
             "Raises MemoryError when memory runs out.")
        .def(
            "write",
            [](const MeshObject& mesh, const py::object& path, bool binary,
               const py::object& transform) {
                // None leaves the optional empty, which write receives as no transform at all. The
                // matrix is converted before the write starts, so a wrong shape raises ValueError
                // with the target untouched, and while the GIL is still held, as numpy needs it.
                std::optional<Matrix4> matrix;
                if (!transform.is_none()) matrix = matrixFrom(transform);
                mesh.write(fileSystemPath(path), binary, matrix);
            },
            py::arg("path"), py::kw_only(), py::arg("binary") = true,
            py::arg("transform") = py::none(), kWriteDoc)
        .def("__repr__", [](const MeshObject& mesh) {
            // A cube of 12 triangles welded to 8 corners shows as "<stlmesh.Mesh 12 triangles, 8
            // vertices>".
            return "<stlmesh.Mesh " + std::to_string(mesh.model().triangleCount()) +
                   " triangles, " + std::to_string(mesh.model().vertexCount()) + " vertices>";
        });
}

}  // namespace

// The name given to the macro has to be the last part of the name Python imports, _stlmesh, since
// the import looks for an init function made from it. An exception thrown in the body makes the
// import fail.
PYBIND11_MODULE(_stlmesh, module) {
    module.doc() = kModuleDoc;
    // pybind11 finds numpy's C API on first use, in a function-local static
    // whose initialisation calls into Python: two threads using arrays for
    // the first time at once would deadlock on it. Done here, at import, and
    // not at the first array for a second reason: with numpy's memory below
    // it, the top of the heap that a read frees stays for the next read,
    // whereas without it the C library hands it back to the system and every
    // read maps it in again (200 reads of 20k triangles without arrays took
    // 1.27x as long with numpy left out, for 70 ms less start-up).
    py::module_::import("numpy");
    (void)py::dtype::of<float>();
    (void)py::dtype::of<uint32_t>();
    (void)py::dtype::of<uint8_t>();
    module.attr("__version__") = stlmesh::stlviewVersion;
    // This fills the type handles that the raising and warning functions use, so it has to run
    // before any bound function can be called.
    registerStlErrors(module);
    // The class is registered ahead of the functions that return a mesh because pybind11 writes a
    // function's signature when it is defined: a type it does not know yet would appear in the
    // help text under its C++ name.
    bindMesh(module);
    // Shown as the package's own names, not the extension's.
    module.attr("Mesh").attr("__module__") = "stlmesh";
    module.attr("StlError").attr("__module__") = "stlmesh";
    module.attr("StlWarning").attr("__module__") = "stlmesh";
    module.def(
        "read",
        [](const py::object& path, std::optional<float> smoothDegrees, bool strict) {
            // The path is turned into bytes here, with the GIL held, so the read itself needs no
            // Python object for it. A smooth_degrees of None arrives as an empty optional, which
            // means no second weld, and is not the same as an angle of 0.
            return MeshObject::read(fileSystemPath(path), smoothDegrees, strict);
        },
        py::arg("path"), py::kw_only(), py::arg("smooth_degrees") = py::none(),
        py::arg("strict") = true, kReadDoc);
    // The parameter is unsigned, so pybind11 refuses a negative number with TypeError before the
    // library is called; 0 passes and lifts the cap.
    module.def(
        "limit_cores", [](size_t cores) { stlmesh::limitUsableCores(cores); }, py::arg("cores"),
        kLimitCoresDoc);
    // Normals left out reach fromArrays as the Python object None, not as a null handle, so that
    // is what it has to test for.
    module.def("from_arrays", &MeshObject::fromArrays, py::arg("vertices"), py::arg("triangles"),
               py::kw_only(), py::arg("normals") = py::none(), kFromArraysDoc);
#ifdef STLMESH_PYTHON_RENDER
    // render and thumbnail exist only in a build that defines STLMESH_PYTHON_RENDER; in another
    // the module lacks both names.
    bindPictures(module);
#endif
}
