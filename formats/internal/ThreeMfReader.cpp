/*
 * Turns the bytes of a 3MF package into triangles in a soup. The inflated size is checked first,
 * then lib3mf parses the bytes, and then the build items are walked down through components to
 * meshes. A Placement is composed on the way down and applied to the vertices once a mesh is
 * reached. The whole walk appends to one soup and reports through one problem string. A false ends
 * the walk at once, and what was added until then stays in the soup.
 */
#include "ThreeMfReader.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <vector>

#include "Lib3mfHandle.h"
#include "SoupBuilder.h"
#include "TextScanner.h"
#include "ZipInflation.h"

namespace stlmesh {

namespace {

// 4 GiB. The cast comes before the shift because the result does not fit in a 32-bit int.
constexpr uint64_t kMostInflatedBytes = uint64_t(4) << 30;
constexpr uint64_t kMostInflationRatio = 200;
constexpr int kMostComponentDepth = 16;

// Row i of the 3x4 matrix gives coordinate i: p'_i = sum_j m_ij p_j + m_i3.
struct Placement {
    // Starts as the identity, so scaled() needs to set only the diagonal.
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // The transform that applies inner first and this placement second; the order matters. Column
    // 3 is the translation: inner's is multiplied by this matrix, and this placement's own is
    // added. With a scale of 10 outside and a shift of 2 along x inside, m[0][3] becomes 0 + 10 *
    // 2 = 20.
    Placement then(const NMR::MODELTRANSFORM& inner) const {
        Placement result;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) {
                double sum = j == 3 ? m[i][3] : 0.0;
                for (int k = 0; k < 3; ++k) sum += m[i][k] * double(inner.m_fFields[k][j]);
                result.m[i][j] = sum;
            }
        }
        return result;
    }

    // Works in double and rounds to float once, at the end, so nested transforms do not add a
    // float rounding at each level.
    Float3 apply(const NMR::MODELMESHVERTEX& v) const {
        double p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = m[i][3];
            for (int k = 0; k < 3; ++k) p[i] += m[i][k] * double(v.m_fPosition[k]);
        }
        return Float3{float(p[0]), float(p[1]), float(p[2])};
    }
};

Placement scaled(double factor) {
    Placement result;
    for (int i = 0; i < 3; ++i) result.m[i][i] = factor;
    return result;
}

// The default covers millimetres and also a value that is none of the listed units. unitName makes
// the same choice, so factor and name stay in step; a unit added to one must be added to the
// other.
double millimetersPerUnit(DWORD unit) {
    switch (unit) {
        case NMR::MODELUNIT_MICROMETER:
            return 0.001;
        case NMR::MODELUNIT_CENTIMETER:
            return 10.0;
        case NMR::MODELUNIT_INCH:
            return 25.4;
        case NMR::MODELUNIT_FOOT:
            return 304.8;
        case NMR::MODELUNIT_METER:
            return 1000.0;
        default:
            return 1.0;
    }
}

// The unit as 3MF spells it.
const char* unitName(DWORD unit) {
    switch (unit) {
        case NMR::MODELUNIT_MICROMETER:
            return "micron";
        case NMR::MODELUNIT_CENTIMETER:
            return "centimeter";
        case NMR::MODELUNIT_INCH:
            return "inch";
        case NMR::MODELUNIT_FOOT:
            return "foot";
        case NMR::MODELUNIT_METER:
            return "meter";
        default:
            return "millimeter";
    }
}

// Falls back to the bare code when lib3mf gives no text, so the result still says something. The
// instance should be the object the failed call was made on, or one close to it.
std::string lastError(NMR::PLib3MFBase* instance) {
    DWORD code = 0;
    LPCSTR text = nullptr;
    if (NMR::lib3mf_getlasterror(instance, &code, &text) != LIB3MF_OK || !text)
        return "lib3mf error " + std::to_string(code);
    return text;
}

// Walks objects recursively: addObject picks addMesh or addComponents, and addComponents calls
// addObject one level deeper. The two vectors are scratch space that addMesh refills for each
// mesh. Sharing them is possible because addMesh does not recurse.
class ThreeMfSoupReader {
public:
    explicit ThreeMfSoupReader(TriangleSoup& target) : soup(target), builder(target) {}

    bool addObject(NMR::PLib3MFModelObjectResource* object, const Placement& placement, int depth,
                   std::string& problem);

private:
    bool addMesh(NMR::PLib3MFModelMeshObject* mesh, const Placement& placement,
                 std::string& problem);
    bool addComponents(NMR::PLib3MFModelComponentsObject* components, const Placement& placement,
                       int depth, std::string& problem);

    TriangleSoup& soup;
    SoupBuilder builder;
    std::vector<NMR::MODELMESHVERTEX> vertices;
    std::vector<NMR::MODELMESHTRIANGLE> triangles;
};

bool ThreeMfSoupReader::addMesh(NMR::PLib3MFModelMeshObject* mesh, const Placement& placement,
                                std::string& problem) {
    DWORD vertexCount = 0, triangleCount = 0;
    if (NMR::lib3mf_meshobject_getvertexcount(mesh, &vertexCount) != LIB3MF_OK ||
        NMR::lib3mf_meshobject_gettrianglecount(mesh, &triangleCount) != LIB3MF_OK) {
        problem = lastError(mesh);
        return false;
    }
    vertices.resize(vertexCount);
    triangles.resize(triangleCount);
    // The counts are tested first, so an empty mesh makes no call for its data and succeeds
    // without adding anything.
    if ((vertexCount > 0 && NMR::lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount,
                                                               nullptr) != LIB3MF_OK) ||
        (triangleCount > 0 && NMR::lib3mf_meshobject_gettriangleindices(
                                  mesh, triangles.data(), triangleCount, nullptr) != LIB3MF_OK)) {
        problem = lastError(mesh);
        return false;
    }
    // Indices in the file count from the mesh's own first vertex, while the soup's list runs
    // across all meshes. If the soup already holds 8 points, vertex 2 of this mesh becomes point
    // 10. The value must be taken before this mesh's points are pushed.
    const uint32_t first = uint32_t(soup.points.size());
    for (const NMR::MODELMESHVERTEX& v : vertices) soup.points.push_back(placement.apply(v));
    for (DWORD t = 0; t < triangleCount; ++t) {
        uint32_t corners[3];
        for (int c = 0; c < 3; ++c) {
            const DWORD index = triangles[t].m_nIndices[c];
            // addPolygon requires valid indices, so the check comes before the offset is added;
            // afterwards a bad index could land on no point at all.
            if (index >= vertexCount) {
                problem = "triangle " + std::to_string(t) + " names vertex " +
                          std::to_string(index) + " of " + std::to_string(vertexCount);
                return false;
            }
            corners[c] = first + index;
        }
        builder.addPolygon(corners, nullptr, 3);
    }
    return true;
}

bool ThreeMfSoupReader::addComponents(NMR::PLib3MFModelComponentsObject* components,
                                      const Placement& placement, int depth, std::string& problem) {
    DWORD count = 0;
    if (NMR::lib3mf_componentsobject_getcomponentcount(components, &count) != LIB3MF_OK) {
        problem = lastError(components);
        return false;
    }
    for (DWORD n = 0; n < count; ++n) {
        Lib3mfHandle component, object;
        NMR::MODELTRANSFORM transform{};
        if (NMR::lib3mf_componentsobject_getcomponent(
                components, n, component.out<NMR::PLib3MFModelComponent>()) != LIB3MF_OK ||
            NMR::lib3mf_component_getobjectresource(
                component.get<NMR::PLib3MFModelComponent>(),
                object.out<NMR::PLib3MFModelObjectResource>()) != LIB3MF_OK ||
            NMR::lib3mf_component_gettransform(component.get<NMR::PLib3MFModelComponent>(),
                                               &transform) != LIB3MF_OK) {
            problem = lastError(components);
            return false;
        }
        // The component's transform is the inner one: it places the object within its parent, and
        // the parent's placement then carries both outward. An object named by several components
        // is added once for each of them.
        if (!addObject(object.get<NMR::PLib3MFModelObjectResource>(), placement.then(transform),
                       depth + 1, problem))
            return false;
    }
    return true;
}

bool ThreeMfSoupReader::addObject(NMR::PLib3MFModelObjectResource* object,
                                  const Placement& placement, int depth, std::string& problem) {
    // A build item's own object has depth 0, so depths 0 to 16 are read and 17 is refused. As each
    // level is a further recursion, this also bounds the stack used.
    if (depth > kMostComponentDepth) {
        problem = "components nested deeper than " + std::to_string(kMostComponentDepth);
        return false;
    }
    BOOL isMesh = false, isComponents = false;
    NMR::lib3mf_object_ismeshobject(object, &isMesh);
    NMR::lib3mf_object_iscomponentsobject(object, &isComponents);
    if (isMesh)
        return addMesh(static_cast<NMR::PLib3MFModelMeshObject*>(object), placement, problem);
    if (isComponents)
        return addComponents(static_cast<NMR::PLib3MFModelComponentsObject*>(object), placement,
                             depth, problem);
    // An object that is neither a mesh nor components adds nothing and does not fail the read.
    return true;
}

// Makes the unit's scale the outermost placement, so an item's translation is converted along with
// its coordinates: in a file in inches, a shift of 2 ends up as 50.8 mm. soup.unit keeps the name
// of the unit the file declares, although the points are in millimetres.
bool readBuildItems(NMR::PLib3MFModel* model, TriangleSoup& soup, std::string& problem) {
    DWORD unit = NMR::MODELUNIT_MILLIMETER;
    NMR::lib3mf_model_getunit(model, &unit);
    const Placement inMillimeters = scaled(millimetersPerUnit(unit));
    soup.unit = unitName(unit);
    Lib3mfHandle items;
    if (NMR::lib3mf_model_getbuilditems(model, items.out<NMR::PLib3MFModelBuildItemIterator>()) !=
        LIB3MF_OK) {
        problem = lastError(model);
        return false;
    }
    ThreeMfSoupReader reader(soup);
    auto* iterator = items.get<NMR::PLib3MFModelBuildItemIterator>();
    // The iterator starts before the first item, so it has to be moved once before getcurrent is
    // called.
    for (BOOL more = false;
         NMR::lib3mf_builditemiterator_movenext(iterator, &more) == LIB3MF_OK && more;) {
        Lib3mfHandle item, object;
        NMR::MODELTRANSFORM transform{};
        if (NMR::lib3mf_builditemiterator_getcurrent(
                iterator, item.out<NMR::PLib3MFModelBuildItem>()) != LIB3MF_OK ||
            NMR::lib3mf_builditem_getobjectresource(
                item.get<NMR::PLib3MFModelBuildItem>(),
                object.out<NMR::PLib3MFModelObjectResource>()) != LIB3MF_OK ||
            NMR::lib3mf_builditem_getobjecttransform(item.get<NMR::PLib3MFModelBuildItem>(),
                                                     &transform) != LIB3MF_OK) {
            problem = lastError(iterator);
            return false;
        }
        if (!reader.addObject(object.get<NMR::PLib3MFModelObjectResource>(),
                              inMillimeters.then(transform), 0, problem))
            return false;
    }
    return true;
}

}  // namespace

bool readThreeMfSoup(const std::string& bytes, TriangleSoup& soup, std::string& problem) {
    soup.text = false;
    uint64_t inflated = 0;
    if (!zipInflatedBytes(bytes, inflated, problem)) {
        problem = "Malformed 3MF file: " + problem;
        return false;
    }
    // Dividing the claimed size avoids a product that could overflow. The division rounds down:
    // for a file of 1000 bytes, 200199 gives 1000 and passes, while 200200 gives 1001 and is
    // refused. A sum that zipInflatedBytes capped at UINT64_MAX fails the first test.
    if (inflated > kMostInflatedBytes || inflated / kMostInflationRatio > bytes.size()) {
        problem = "Malformed 3MF file: it would inflate to " + std::to_string(inflated) +
                  " bytes, more than a model of its size needs";
        return false;
    }
    Lib3mfHandle model, reader;
    if (NMR::lib3mf_createmodel(model.out<NMR::PLib3MFModel>()) != LIB3MF_OK ||
        NMR::lib3mf_model_queryreader(model.get<NMR::PLib3MFModel>(), "3mf",
                                      reader.out<NMR::PLib3MFModelReader>()) != LIB3MF_OK) {
        problem = "Failed to read a 3MF file";
        return false;
    }
    // lib3mf takes the buffer it only reads through a non-const pointer.
    auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    if (NMR::lib3mf_reader_readfrombuffer(reader.get<NMR::PLib3MFModelReader>(), data,
                                          bytes.size()) != LIB3MF_OK) {
        problem = "Malformed 3MF file: " + lastError(reader.get<NMR::PLib3MFBase>());
        return false;
    }
    // The model must stay open during this call, since the build items and objects are read from
    // it.
    if (!readBuildItems(model.get<NMR::PLib3MFModel>(), soup, problem)) {
        problem = "Malformed 3MF file: " + problem;
        return false;
    }
    return true;
}

}  // namespace stlmesh
