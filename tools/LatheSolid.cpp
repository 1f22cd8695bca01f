#include "LatheSolid.h"

#include <cmath>

namespace {

const double pi = 3.14159265358979323846;

struct Point3 {
    double x, y, z;
};

Point3 subtract(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point3 cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point3 unit(const Point3& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

Point3 pointAt(const ProfilePoint& p, int segment, int segments) {
    // The last segment ends on exactly the first one's corners, so the seam
    // closes without a crack.
    const double angle = 2.0 * pi * (segment % segments) / segments;
    // Exact zeros on the axis, so the corners there coincide and weld.
    if (p.radius == 0.0) return {0.0, 0.0, p.height};
    return {p.radius * std::cos(angle), p.radius * std::sin(angle), p.height};
}

class MeshWriter {
public:
    explicit MeshWriter(IndexedMesh& target) : mesh(target) {}

    // One flat polygon of three or four corners, counter-clockwise seen from
    // outside; its normal comes from the diagonals, which is exact for the
    // planar trapezoids a band is made of.
    void addPolygon(const Point3* corners, int count) {
        const Point3 normal =
            count == 4
                ? unit(cross(subtract(corners[2], corners[0]), subtract(corners[3], corners[1])))
                : unit(cross(subtract(corners[1], corners[0]), subtract(corners[2], corners[0])));
        const uint32_t first = uint32_t(mesh.vertices.size() / 3);
        for (int i = 0; i < count; ++i) addVertex(corners[i], normal);
        addTriangle(first, first + 1, first + 2);
        if (count == 4) addTriangle(first, first + 2, first + 3);
    }

private:
    void addVertex(const Point3& p, const Point3& n) {
        mesh.vertices.insert(mesh.vertices.end(), {float(p.x), float(p.y), float(p.z)});
        mesh.normals.insert(mesh.normals.end(), {float(n.x), float(n.y), float(n.z)});
    }

    void addTriangle(uint32_t a, uint32_t b, uint32_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }

    IndexedMesh& mesh;
};

// Corners of one band segment in outward counter-clockwise order, leaving out
// the corner that repeats on the axis.
int bandCorners(const ProfilePoint& lower, const ProfilePoint& upper, int segment, int segments,
                Point3* corners) {
    int count = 0;
    if (lower.radius != 0.0) corners[count++] = pointAt(lower, segment, segments);
    corners[count++] = pointAt(lower, segment + 1, segments);
    corners[count++] = pointAt(upper, segment + 1, segments);
    if (upper.radius != 0.0) corners[count++] = pointAt(upper, segment, segments);
    return count;
}

void appendArc(std::vector<ProfilePoint>& profile, double centerRadius, double centerHeight,
               double arcRadius, double fromDegrees, double toDegrees, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const double angle = (fromDegrees + (toDegrees - fromDegrees) * i / steps) * pi / 180.0;
        profile.push_back({centerRadius + arcRadius * std::cos(angle),
                           centerHeight + arcRadius * std::sin(angle)});
    }
}

void appendLine(std::vector<ProfilePoint>& profile, ProfilePoint to, int steps) {
    const ProfilePoint from = profile.back();
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        profile.push_back({from.radius + (to.radius - from.radius) * t,
                           from.height + (to.height - from.height) * t});
    }
}

}  // namespace

IndexedMesh buildLatheSolid(const std::vector<ProfilePoint>& profile, int segments) {
    IndexedMesh mesh;
    MeshWriter writer(mesh);
    for (size_t band = 0; band + 1 < profile.size(); ++band) {
        for (int segment = 0; segment < segments; ++segment) {
            Point3 corners[4];
            const int count =
                bandCorners(profile[band], profile[band + 1], segment, segments, corners);
            writer.addPolygon(corners, count);
        }
    }
    return mesh;
}

std::vector<ProfilePoint> defaultModelProfile() {
    std::vector<ProfilePoint> profile{{0.0, 0.0}};
    appendLine(profile, {1.0, 0.0}, 10);                   // flat base
    appendLine(profile, {1.0, 0.2}, 4);                    // cylinder
    appendLine(profile, {0.8, 0.2}, 4);                    // ledge, facing up
    appendArc(profile, 0.8, 0.35, 0.15, -90.0, 90.0, 20);  // torus bulge
    const ProfilePoint neckStart = profile.back();
    for (int i = 1; i <= 30; ++i) {  // concave neck
        const double t = i / 30.0;
        profile.push_back(
            {0.35 + (neckStart.radius - 0.35) * (1.0 - t) * (1.0 - t), neckStart.height + 0.8 * t});
    }
    appendLine(profile, {0.6, 1.3}, 4);  // collar underside, facing down
    appendLine(profile, {0.6, 1.4}, 3);  // collar rim
    appendLine(profile, {0.3, 1.4}, 4);  // collar top, facing up
    // Spherical head through the collar's inner edge, cut flat at the top.
    const double headRadius = 0.45;
    const double headCenter = 1.4 + std::sqrt(headRadius * headRadius - 0.3 * 0.3);
    const double startDegrees = std::atan2(1.4 - headCenter, 0.3) * 180.0 / pi;
    appendArc(profile, 0.0, headCenter, headRadius, startDegrees, 60.0, 16);
    appendLine(profile, {0.0, profile.back().height}, 6);  // flat top
    return profile;
}
