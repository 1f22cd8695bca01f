/*
 * Builds a 3MF package in memory with lib3mf and then copies it to the file in pieces. makePackage
 * sets the unit, fills a mesh object with geometry, adds colours to its triangles, places it in
 * the build and has lib3mf serialise the model. The output file is opened only after that has
 * succeeded, so a lib3mf failure leaves the path alone.
 */
#include "ThreeMfWriter.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <algorithm>
#include <vector>

#include "Lib3mfHandle.h"
#include "MeshFileOutput.h"

namespace stlmesh {

namespace {

DWORD lib3mfUnit(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::micron:
            return NMR::MODELUNIT_MICROMETER;
        case LengthUnit::centimeter:
            return NMR::MODELUNIT_CENTIMETER;
        case LengthUnit::inch:
            return NMR::MODELUNIT_INCH;
        case LengthUnit::foot:
            return NMR::MODELUNIT_FOOT;
        case LengthUnit::meter:
            return NMR::MODELUNIT_METER;
        case LengthUnit::millimeter:
            break;
    }
    // Reached for millimetres and for a value outside the enumeration, as the switch has no
    // default.
    return NMR::MODELUNIT_MILLIMETER;
}

// Vertices are stored in the order of their numbers, so the corner numbers can be used as indices
// into the array without translation. Both vectors need to live only until the call returns.
bool setGeometry(const WrittenMesh& mesh, NMR::PLib3MFModelMeshObject* object) {
    std::vector<NMR::MODELMESHVERTEX> vertices(mesh.vertexCount());
    for (uint32_t v = 0; v < mesh.vertexCount(); ++v) {
        const Float3 p = mesh.position(v);
        vertices[v] = NMR::MODELMESHVERTEX{{p.x, p.y, p.z}};
    }
    std::vector<NMR::MODELMESHTRIANGLE> triangles(mesh.triangleCount());
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        triangles[t] =
            NMR::MODELMESHTRIANGLE{{mesh.corner(t, 0), mesh.corner(t, 1), mesh.corner(t, 2)}};
    }
    return NMR::lib3mf_meshobject_setgeometry(object, vertices.data(), DWORD(vertices.size()),
                                              triangles.data(),
                                              DWORD(triangles.size())) == LIB3MF_OK;
}

// Facet t's colour goes to triangle t of the object, so this must run after setGeometry, which
// stores the triangles in that order. A model without colours returns before a property handler is
// created.
bool setColors(const StlModel& model, NMR::PLib3MFModelMeshObject* object) {
    const std::vector<FacetColor>& colors = model.facetColors();
    if (colors.empty()) return true;
    Lib3mfHandle handler;
    if (NMR::lib3mf_meshobject_createpropertyhandler(
            object, handler.out<NMR::PLib3MFPropertyHandler>()) != LIB3MF_OK)
        return false;
    // Takes the shorter of the two counts: facets beyond the colour list stay uncoloured, and
    // surplus colours are ignored.
    const uint32_t count = std::min<uint32_t>(model.triangleCount(), uint32_t(colors.size()));
    for (uint32_t t = 0; t < count; ++t) {
        const FacetColor& c = colors[t];
        if (c.a == 0) continue;
        if (NMR::lib3mf_propertyhandler_setsinglecolorrgba(
                handler.get<NMR::PLib3MFPropertyHandler>(), t, c.r, c.g, c.b, c.a) != LIB3MF_OK)
            return false;
    }
    return true;
}

// The whole package in memory, or false when lib3mf fails.
bool makePackage(const StlModel& model, LengthUnit unit, const Matrix4* transform,
                 std::vector<unsigned char>& bytes) {
    Lib3mfHandle document, object, item, writer;
    if (NMR::lib3mf_createmodel(document.out<NMR::PLib3MFModel>()) != LIB3MF_OK) return false;
    auto* threeMf = document.get<NMR::PLib3MFModel>();
    if (NMR::lib3mf_model_setunit(threeMf, lib3mfUnit(unit)) != LIB3MF_OK ||
        NMR::lib3mf_model_addmeshobject(threeMf, object.out<NMR::PLib3MFModelMeshObject>()) !=
            LIB3MF_OK)
        return false;
    auto* mesh = object.get<NMR::PLib3MFModelMeshObject>();
    // The order counts: || stops at the first failure, and the mesh is complete before it is added
    // to the build and a writer is asked for.
    if (!setGeometry(WrittenMesh(model, transform), mesh) || !setColors(model, mesh) ||
        NMR::lib3mf_model_addbuilditem(threeMf, mesh, nullptr,
                                       item.out<NMR::PLib3MFModelBuildItem>()) != LIB3MF_OK ||
        NMR::lib3mf_model_querywriter(threeMf, "3mf", writer.out<NMR::PLib3MFModelWriter>()) !=
            LIB3MF_OK)
        return false;
    ULONG64 size = 0;
    auto* packageWriter = writer.get<NMR::PLib3MFModelWriter>();
    // The size is asked for first because the buffer must be large enough before lib3mf writes
    // into it.
    if (NMR::lib3mf_writer_getstreamsize(packageWriter, &size) != LIB3MF_OK) return false;
    bytes.resize(size_t(size));
    return NMR::lib3mf_writer_writetobuffer(packageWriter, bytes.data(), size) == LIB3MF_OK;
}

}  // namespace

bool writeThreeMfFile(const StlModel& model, const std::string& path, LengthUnit unit,
                      const Matrix4* transform, std::string& errorText) {
    std::vector<unsigned char> package;
    bool made = false;
    try {
        made = makePackage(model, unit, transform, package);
    } catch (...) {
        // lib3mf's C interface catches its own exceptions; only an
        // allocation here can throw.
    }
    if (!made) {
        errorText = "cannot make the 3MF package: lib3mf failed";
        return false;
    }
    return writeMeshFileThrough(
        path, AtomicFileWriter::Mode::binary, errorText, [&](MeshFileOutput& out) {
            // Goes in steps of 1 MiB with a chance to flush after each, rather than appending the
            // whole package at once. A package of 2500000 bytes goes out as 1048576, 1048576 and
            // 402848 bytes.
            for (size_t at = 0; at < package.size(); at += 1 << 20) {
                const size_t n = std::min<size_t>(1 << 20, package.size() - at);
                out.text().append(reinterpret_cast<const char*>(package.data() + at), n);
                out.flushWhenFull();
            }
        });
}

}  // namespace stlmesh
