/*
 * Checks generated mesh data on the CPU alone, with no window or graphics context. A table of
 * primitives goes through shared checks of bounds, normals and winding, a second test checks which
 * way the normals of round shapes face, and a third feeds deliberately broken triangles to the
 * collider path. The bounds come from scanning the vertex positions, so they measure the built
 * geometry rather than the size that was asked for.
 */
#include "mesh_builder.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace engine::render_detail {
namespace {

glm::vec3 Min(const MeshData& mesh) {
    // Starts at the largest float so that the first vertex replaces it; a mesh with no vertices
    // would return this start value.
    glm::vec3 low(std::numeric_limits<float>::max());
    for (const auto& v : mesh.vertices) low = glm::min(low, v.position);
    return low;
}
glm::vec3 Max(const MeshData& mesh) {
    // This has to be lowest(), not min(): for floats min() is the smallest positive value, which
    // would hide a maximum at or below zero.
    glm::vec3 high(std::numeric_limits<float>::lowest());
    for (const auto& v : mesh.vertices) high = glm::max(high, v.position);
    return high;
}

void ExpectNear(glm::vec3 a, glm::vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The builder is held as a callable, so each mesh is made inside the loop, next to the bounds it
// must match.
struct PrimitiveCase {
    const char* name;
    std::function<MeshData()> build;
    glm::vec3 min, max;
};

TEST(MeshBuilder, PrimitivesHaveTheirUnitSizeUnitNormalsAndValidTriangles) {
    const PrimitiveCase cases[] = {
        {"box", [] { return BuildBox(); }, glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"sphere", [] { return BuildSphere(); }, glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"cylinder", [] { return BuildCylinder(); }, glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"capsule 2", [] { return BuildCapsule(2.f); }, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
        {"capsule shorter than wide", [] { return BuildCapsule(0.3f); }, glm::vec3(-0.5f),
         glm::vec3(0.5f)},
        {"plane", [] { return BuildPlane(); }, {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}},
    };
    for (const auto& c : cases) {
        const MeshData mesh = c.build();
        // Without this an empty mesh would pass the index, normal and winding loops, which would
        // have nothing to look at.
        ASSERT_FALSE(mesh.indices.empty()) << c.name;
        EXPECT_EQ(mesh.indices.size() % 3, 0u) << c.name;
        // Must stay ahead of the winding loop, which subscripts the vertices with these indices
        // unchecked.
        for (const auto i : mesh.indices) ASSERT_LT(i, mesh.vertices.size()) << c.name;
        for (const auto& v : mesh.vertices)
            ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f) << c.name;
        // Round shapes need vertices right on the axes to pass: a six-sided ring of radius 0.5
        // starting on x would reach only about 0.433 along z.
        ExpectNear(Min(mesh), c.min, c.name);
        ExpectNear(Max(mesh), c.max, c.name);
        // Counter-clockwise seen from the side the normals point to (the back faces are
        // culled): the corners' turn agrees with their normals.
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const MeshVertex& a = mesh.vertices[mesh.indices[t]];
            const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
            const MeshVertex& d = mesh.vertices[mesh.indices[t + 2]];
            const glm::vec3 turn = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(turn) < 1e-7f) continue;  // a sliver at a pole
            // Summing the corner normals judges a curved triangle by its average facing, as its
            // corners may each point a different way.
            ASSERT_GT(glm::dot(turn, a.normal + b.normal + d.normal), 0.f)
                << c.name << ", triangle " << t / 3;
        }
    }
}

TEST(MeshBuilder, NormalsOfRoundShapesPointOutward) {
    for (const MeshData& mesh : {BuildSphere(), BuildCapsule(3.f), BuildCylinder()}) {
        for (const auto& v : mesh.vertices) {
            // A vertex at the centre has no outward direction, and its dot product of about zero
            // would fail the strict comparison.
            if (glm::length(v.position) < 1e-4f) continue;
            ASSERT_GT(glm::dot(v.normal, v.position), 0.f);
        }
    }
}

TEST(MeshBuilder, ColliderTrianglesGetFlatNormalsAndBadOnesAreLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<glm::vec3> vertices = {
        {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 0, 0}, {nan, 0, 0}};
    // A good triangle, an index out of range, a negative one, a degenerate one (a line),
    // one with a corner that is not a number, and two indices left over.
    const std::vector<int> indices = {0, 2, 1, 0, 1, 9, -1, 0, 1, 0, 1, 3, 0, 1, 4, 0, 1};
    int skipped = 0;
    const MeshData mesh = BuildTriangleMesh(vertices, indices, &skipped);
    ASSERT_EQ(mesh.indices.size(), 3u);
    // Four bad triangles plus one for the incomplete pair at the end: 17 indices make five whole
    // triangles, of which only the first is kept.
    EXPECT_EQ(skipped, 5);
    // The absolute value accepts a normal facing up or down, so this checks flatness and length
    // but not the side.
    for (const auto& v : mesh.vertices) ExpectNear(glm::abs(v.normal), {0, 1, 0}, "flat normal");
    EXPECT_TRUE(BuildTriangleMesh({}, {}).indices.empty());
}

}  // namespace
}  // namespace engine::render_detail
