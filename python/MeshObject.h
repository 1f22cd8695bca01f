#pragma once

#include <pybind11/numpy.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <stlmesh/Matrix4.h>
#include <stlmesh/ReportFields.h>
#include <stlmesh/StlModel.h>

// The file a mesh was read from, as the reports name it.
struct MeshFile {
    std::string path;  // as given, in the file system's bytes
    double readSeconds = 0;
};

// A mesh as Python holds it: the library's model, never changed once made,
// so the numpy arrays that view its memory stay valid for as long as they
// keep this object alive; copies share the model. Every operation that can
// take long runs without the GIL, and a failure raises the Python exception
// that PythonErrors.h describes.
class MeshObject {
public:
    // Reads an STL file; with smoothDegrees, then welds it again within that
    // crease angle (StlModel::buildSmoothedMesh). When `strict`, a file that
    // the library judges no model (judgeStlFile) raises StlError. The
    // verdict's warnings are warned of.
    static MeshObject read(const std::string& path, std::optional<float> smoothDegrees,
                           bool strict = true);

    // A mesh of the caller's arrays: vertices (n, 3) as float32, triangles
    // (m, 3) of integers in [0, n), normals (n, 3) or zero vectors. Raises
    // ValueError for other shapes or an index out of range.
    static MeshObject fromArrays(const pybind11::object& vertices,
                                 const pybind11::object& triangles,
                                 const pybind11::object& normals);

    // A new mesh welded within creaseDegrees from this one's facet normals;
    // raises MemoryError when memory runs out.
    MeshObject smoothed(float creaseDegrees) const;

    // Writes the mesh as the library does (atomically); transform is applied
    // to what is written, not to the mesh.
    void write(const std::string& path, bool binary,
               const std::optional<stlmesh::Matrix4>& transform) const;

    // The library's reports, as `stltool info` and `stltool check` give
    // them; the read time is that of this mesh's read (0 for a mesh not
    // read from a file). check raises MemoryError when memory runs out.
    stlmesh::ReportFields info() const;
    stlmesh::ReportFields check() const;

    const stlmesh::StlModel& model() const { return shared->model; }
    // Runs `use` on the model, alone among the writers and the renderer;
    // `use` must leave the mesh as it is.
    void useExclusively(const std::function<void(stlmesh::StlModel&)>& use) const;
    const std::optional<MeshFile>& file() const { return source; }

private:
    // The library's writers and the renderer leave the mesh as it is but
    // keep their error text in the model: one of them at a time.
    struct SharedModel {
        stlmesh::StlModel model;
        std::mutex exclusiveUse;
    };

    explicit MeshObject(std::shared_ptr<SharedModel> model,
                        std::optional<MeshFile> file = std::nullopt)
        : shared(std::move(model)), source(std::move(file)) {}

    std::shared_ptr<SharedModel> shared;
    std::optional<MeshFile> source;
};
