/*
 * Builds vertex and index lists for the primitives and for collider triangles, with no graphics
 * calls. The curved shapes are described as a profile of rings from top to bottom, which one
 * helper sweeps around Y; flat faces and discs are appended by two others. Each helper adds to the
 * same mesh and offsets its indices by the vertex count it found on entry, so parts can be
 * combined in one mesh. Corner and ring order decides the winding, and so which side survives
 * back-face culling.
 */
#include "mesh_builder.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine::render_detail {
namespace {

// Corners must run counter-clockwise seen from the side `normal` points to, since the two
// triangles (a, b, c) and (a, c, d) keep that order. The four vertices are not shared with other
// quads, which keeps the edges between faces sharp.
void AddQuad(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const glm::vec3& corner : {a, b, c, d}) mesh.vertices.push_back({corner, normal});
    for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

// Rings of a surface of revolution around Y: each ring is (radius, y, normal's radial and y
// parts); neighbouring rings are joined by quads.
struct Ring {
    float radius;
    float y;
    float normalRadial;
    float normalY;
};

// Rings must come in order of falling y: the winding faces outward only then, and a profile listed
// upward would turn the surface inside out.
void AddRevolution(MeshData& mesh, const std::vector<Ring>& rings, int segments) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    // The first column is repeated at the full turn, so the last quad needs no wrap-around. With
    // 24 segments a ring has 25 vertices, and vertex 0 of ring 1 is `base + 25`.
    const auto columns = static_cast<std::uint32_t>(segments + 1);
    for (const Ring& ring : rings) {
        for (int s = 0; s <= segments; ++s) {
            const float angle = glm::two_pi<float>() * static_cast<float>(s) / segments;
            const float cx = std::cos(angle), cz = std::sin(angle);
            mesh.vertices.push_back({{ring.radius * cx, ring.y, ring.radius * cz},
                                     glm::normalize(glm::vec3(ring.normalRadial * cx, ring.normalY,
                                                              ring.normalRadial * cz))});
        }
    }
    for (std::uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = base + r * columns + s, b = a + 1;
            const std::uint32_t c = a + columns, d = c + 1;
            // At a pole the ring shrinks to a point, so one of the quad's two triangles there has
            // practically no area; the other closes the surface.
            for (const std::uint32_t i : {a, b, c, b, d, c}) mesh.indices.push_back(i);
        }
    }
}

// The rim gets its own vertices with the disc's normal, so a cylinder's edge is lit as a hard
// corner instead of blending into its side.
void AddDisc(MeshData& mesh, float y, float normalY, int segments) {
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({{0.f, y, 0.f}, {0.f, normalY, 0.f}});
    for (int s = 0; s <= segments; ++s) {
        const float angle = glm::two_pi<float>() * static_cast<float>(s) / segments;
        mesh.vertices.push_back(
            {{0.5f * std::cos(angle), y, 0.5f * std::sin(angle)}, {0.f, normalY, 0.f}});
    }
    // Counter-clockwise seen from the side the normal points to.
    const bool up = normalY > 0.f;
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        const std::uint32_t first = centre + 1 + s, second = centre + 2 + s;
        // The angle grows from +X towards +Z, which is clockwise seen from above, so the upward
        // disc takes its rim points in reverse.
        for (const std::uint32_t i : {centre, up ? second : first, up ? first : second})
            mesh.indices.push_back(i);
    }
}

// Rings of a half sphere of radius 0.5 whose flat side sits at `y`, bulging up (+1) or down.
void AddCapRings(std::vector<Ring>& rings, float y, float side, int capRings, bool fromPole) {
    for (int i = 0; i <= capRings; ++i) {
        // Either direction lists the rings downward, as the sweep needs: the top cap starts at its
        // pole, the bottom cap ends at it.
        const int step = fromPole ? i : capRings - i;
        const float polar = glm::half_pi<float>() * static_cast<float>(step) / capRings;
        // polar 0 is the pole, half pi the equator.
        const float radial = std::sin(polar), up = std::cos(polar) * side;
        rings.push_back({0.5f * radial, y + 0.5f * up, radial, up});
    }
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

MeshData BuildBox() {
    MeshData mesh;
    const float h = 0.5f;
    AddQuad(mesh, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(mesh, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(mesh, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(mesh, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(mesh, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddQuad(mesh, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    return mesh;
}

MeshData BuildSphere(int segments, int rings) {
    MeshData mesh;
    std::vector<Ring> profile;
    for (int i = 0; i <= rings; ++i) {
        const float polar = glm::pi<float>() * static_cast<float>(i) / rings;
        const float radial = std::sin(polar), up = std::cos(polar);
        profile.push_back({0.5f * radial, 0.5f * up, radial, up});
    }
    AddRevolution(mesh, profile, segments);
    return mesh;
}

MeshData BuildCylinder(int segments) {
    MeshData mesh;
    AddRevolution(mesh, {{0.5f, 0.5f, 1.f, 0.f}, {0.5f, -0.5f, 1.f, 0.f}}, segments);
    AddDisc(mesh, 0.5f, 1.f, segments);
    AddDisc(mesh, -0.5f, -1.f, segments);
    return mesh;
}

MeshData BuildCapsule(float height, int segments, int capRings) {
    MeshData mesh;
    // Half the length of the straight part: height 2 gives 0.5, so the caps reach from 0.5 to 1
    // and from -0.5 to -1. A non-finite height counts as 1.
    const float half = std::max(0.f, (std::isfinite(height) ? height : 1.f) * 0.5f - 0.5f);
    std::vector<Ring> profile;
    AddCapRings(profile, half, 1.f, capRings, true);     // top pole down to the equator
    AddCapRings(profile, -half, -1.f, capRings, false);  // equator down to the bottom pole
    // No ring is added for the straight side: the quads between the two caps' equator rings form
    // it, and collapse to nothing when `half` is 0.
    AddRevolution(mesh, profile, segments);
    return mesh;
}

MeshData BuildPlane() {
    MeshData mesh;
    AddQuad(mesh, {-0.5f, 0.f, -0.5f}, {-0.5f, 0.f, 0.5f}, {0.5f, 0.f, 0.5f}, {0.5f, 0.f, -0.5f},
            {0, 1, 0});
    return mesh;
}

// The normal follows the input's winding, and corners are copied for each triangle, so neighbours
// sharing an index still get separate flat normals.
MeshData BuildTriangleMesh(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                           int* skipped) {
    MeshData mesh;
    int left = 0;
    const auto count = static_cast<long long>(vertices.size());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
        // Must come before the corners are read, as the indices are used unchecked below.
        if (std::min({ia, ib, ic}) < 0 || std::max({ia, ib, ic}) >= count) {
            ++left;
            continue;
        }
        const glm::vec3 a = vertices[ia], b = vertices[ib], c = vertices[ic];
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float area = glm::length(cross);
        // The cross product's length is twice the triangle's area. The negated comparison also
        // rejects NaN, and the division below never sees zero.
        if (!Finite(a) || !Finite(b) || !Finite(c) || !(area > 1e-12f)) {
            ++left;
            continue;
        }
        const glm::vec3 normal = cross / area;
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const glm::vec3& corner : {a, b, c}) mesh.vertices.push_back({corner, normal});
        for (const std::uint32_t i : {0u, 1u, 2u}) mesh.indices.push_back(base + i);
    }
    // A trailing incomplete triangle counts as left out too.
    if (indices.size() % 3 != 0) ++left;
    if (skipped) *skipped = left;
    return mesh;
}

}  // namespace engine::render_detail
