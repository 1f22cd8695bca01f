/*
 * Puts a mesh model behind an object for Python: it is filled from a file or from numpy arrays,
 * then smoothed, written or reported on. read, fromArrays and smoothed each fill a new SharedModel
 * and wrap it last, so a failure on the way leaves no half-made object. The long library calls run
 * with the GIL released and leave their outcome in locals, from which errors are raised once the
 * GIL is held again. Copying the model for smoothing, writing it and useExclusively take turns
 * through the exclusiveUse mutex.
 */
#include "MeshObject.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include <stlmesh/HealthReport.h>
#include <stlmesh/InfoReport.h>
#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshFileWriter.h>
#include <stlmesh/MeshFormat.h>
#include <stlmesh/StlFileFacts.h>
#include <stlmesh/Stopwatch.h>

#include "PythonErrors.h"

namespace py = pybind11;
using stlmesh::ReportFields;
using stlmesh::StlFileVerdict;
using stlmesh::StlModel;
using stlmesh::Stopwatch;

namespace {

// An (rows, 3) array of any numeric type as contiguous elements of Element.
template <class Element>
py::array_t<Element, py::array::c_style | py::array::forcecast> rowsOfThree(
    const py::object& object, const char* name) {
    // ensure clears the Python error and returns an empty handle when the object cannot become an
    // array, so the caller sees the ValueError that names the argument.
    const py::array array = py::array::ensure(object);
    if (!array || array.ndim() != 2 || array.shape(1) != 3) {
        throw py::value_error(std::string(name) + " must be an array of the shape (n, 3)");
    }
    return py::array_t<Element, py::array::c_style | py::array::forcecast>::ensure(array);
}

// The triangles as 32-bit indices, each checked against the vertex count:
// the library takes only indices that name a vertex.
std::vector<uint32_t> checkedIndices(const py::object& triangles, size_t vertexCount) {
    const py::array array = py::array::ensure(triangles);
    // Checked before the conversion, which would cut 1.7 down to 1 without a word. Empty arrays
    // pass whatever their type, since numpy makes an empty list an array of floats.
    if (array && array.size() > 0 && array.dtype().kind() != 'i' && array.dtype().kind() != 'u') {
        throw py::value_error("triangles must hold integers");
    }
    // Taken through 64 bits so that the range check sees the real value: converted straight to 32
    // bits, 2**32 + 1 would arrive as a valid-looking 1. A negative index stays negative and is
    // refused below.
    const auto wide = rowsOfThree<int64_t>(triangles, "triangles");
    if (uint64_t(wide.size()) > std::numeric_limits<uint32_t>::max()) {
        throw py::value_error("too many triangles: at most 2**32 - 1 indices");
    }
    std::vector<uint32_t> indices(size_t(wide.size()));
    const int64_t* data = wide.data();
    for (size_t i = 0; i < indices.size(); ++i) {
        if (data[i] < 0 || uint64_t(data[i]) >= vertexCount) {
            throw py::value_error(
                "triangles hold an index out of range: " + std::to_string(data[i]) + " for " +
                std::to_string(vertexCount) + " vertices");
        }
        indices[i] = uint32_t(data[i]);
    }
    return indices;
}

}  // namespace

MeshObject MeshObject::read(const std::string& path, std::optional<float> smoothDegrees,
                            bool strict) {
    auto shared = std::make_shared<SharedModel>();
    StlModel& model = shared->model;
    MeshFile file{path};
    bool read = false;
    // Starts true so that a read without smoothing passes the check below.
    bool smoothed = true;
    int errorNumber = 0;
    {
        py::gil_scoped_release unlocked;
        Stopwatch stopwatch;
        stopwatch.start();
        // Cleared first so that an older error is not reported, and copied right after the read,
        // before the stopwatch or taking the GIL back can change it.
        errno = 0;
        read = stlmesh::readMeshFile(model, path.c_str());
        errorNumber = errno;
        stopwatch.stop();
        // The time covers the read alone, as smoothing starts after the stopwatch stops.
        file.readSeconds = stopwatch.elapsedSeconds();
        if (read && smoothDegrees) smoothed = model.tryBuildSmoothedMesh(*smoothDegrees);
    }
    if (!read) raiseFileFailure(model.errorText(), errorNumber, path);
    if (!smoothed) raiseOutOfMemory("cannot smooth: out of memory");
    const StlFileVerdict verdict = stlmesh::judgeStlFile(model.fileFacts(), model.triangleCount());
    // Without strict a problem raises nothing here; the warnings are passed on in both cases.
    if (strict && !verdict.problem.empty()) raiseStlError(verdict.problem, path);
    for (const std::string& warning : verdict.warnings) warnAboutFile(warning, path);
    return MeshObject(std::move(shared), std::move(file));
}

MeshObject MeshObject::fromArrays(const py::object& vertices, const py::object& triangles,
                                  const py::object& normals) {
    const auto positions = rowsOfThree<float>(vertices, "vertices");
    const size_t vertexCount = size_t(positions.shape(0));
    // Keeps three floats per vertex countable in 32 bits: 1431655765 vertices make exactly
    // 4294967295 floats.
    if (vertexCount > std::numeric_limits<uint32_t>::max() / 3) {
        throw py::value_error("too many vertices");
    }
    // Both holders are declared outside the branches because normalData points into one of them
    // until setMesh has run.
    std::vector<float> zeroNormals;
    py::array_t<float, py::array::c_style | py::array::forcecast> givenNormals;
    const float* normalData = nullptr;
    if (!normals.is_none()) {
        givenNormals = rowsOfThree<float>(normals, "normals");
        if (size_t(givenNormals.shape(0)) != vertexCount) {
            throw py::value_error("normals must have as many rows as vertices");
        }
        normalData = givenNormals.data();
    } else {
        zeroNormals.assign(vertexCount * 3, 0.0f);
        normalData = zeroNormals.data();
    }
    const std::vector<uint32_t> indices = checkedIndices(triangles, vertexCount);
    auto shared = std::make_shared<SharedModel>();
    StlModel& model = shared->model;
    {
        py::gil_scoped_release unlocked;
        model.setMesh(positions.data(), uint32_t(vertexCount), normalData, uint32_t(vertexCount),
                      indices.data(), uint32_t(indices.size()));
    }
    // setMesh leaves the model as it was (empty) when memory runs out.
    if (model.indexCount() != indices.size() || model.vertexCount() != vertexCount) {
        raiseOutOfMemory("cannot copy the arrays: out of memory");
    }
    return MeshObject(std::move(shared));
}

MeshObject MeshObject::smoothed(float creaseDegrees) const {
    auto smooth = std::make_shared<SharedModel>();
    bool built = false;
    {
        py::gil_scoped_release unlocked;
        {
            // The mutex is taken after the GIL is released, so a thread waiting here does not stop
            // a holder that needs the GIL to finish. It covers only the copy; the smoothing then
            // works on a model no other thread knows.
            const std::lock_guard<std::mutex> lock(shared->exclusiveUse);
            smooth->model = shared->model;
        }
        built = smooth->model.tryBuildSmoothedMesh(creaseDegrees);
    }
    if (!built) raiseOutOfMemory("cannot smooth: out of memory");
    // The result keeps the source of the mesh it came from, so info still reports that file's read
    // time.
    return MeshObject(std::move(smooth), source);
}

// The format follows the path's extension, as stltool convert chooses it.
void MeshObject::write(const std::string& path, bool binary,
                       const std::optional<stlmesh::Matrix4>& transform) const {
    stlmesh::MeshFormat format = stlmesh::MeshFormat::stl;
    if (!stlmesh::meshFormatOfPath(path, format)) {
        throw py::value_error("cannot tell the format from the extension of " + path +
                              "; the known formats are " + stlmesh::meshFormatNameList());
    }
    stlmesh::MeshWriteOptions options;
    options.format = format;
    options.ascii = !binary;
    // Points into the caller's optional, which outlives the write below; null means no transform
    // was given.
    options.transform = transform ? &*transform : nullptr;
    bool saved = false;
    int errorNumber = 0;
    std::string errorText;
    {
        py::gil_scoped_release unlocked;
        // Declared after the GIL release and so destroyed before it: the mutex is free again
        // before this thread waits for the GIL.
        const std::lock_guard<std::mutex> lock(shared->exclusiveUse);
        errno = 0;
        saved = stlmesh::writeMeshFile(shared->model, path, options, errorText);
        errorNumber = errno;
    }
    if (!saved) raiseFileFailure(errorText, errorNumber, path);
}

ReportFields MeshObject::info() const {
    py::gil_scoped_release unlocked;
    // A mesh made from arrays has no source, and its read time is given as 0.
    return stlmesh::infoReport(model(), source ? source->readSeconds : 0.0);
}

ReportFields MeshObject::check() const {
    ReportFields report;
    bool checked = false;
    {
        py::gil_scoped_release unlocked;
        // healthReport needs somewhere to put this verdict, but the caller gets only the report;
        // the return value tells whether the check could run.
        bool sound = false;
        checked = stlmesh::healthReport(model(), report, sound);
    }
    if (!checked) raiseOutOfMemory("cannot check: out of memory");
    return report;
}

void MeshObject::useExclusively(const std::function<void(StlModel&)>& use) const {
    // Held for the whole of use and released even if it throws. The mutex is not recursive, so use
    // must not call write, smoothed or useExclusively on a mesh that shares this model.
    const std::lock_guard<std::mutex> lock(shared->exclusiveUse);
    use(shared->model);
}
