#pragma once
// The meshes the renderer draws, built on the CPU: the primitives (in a unit size the mesh
// renderer scales) and triangle meshes from colliders, with normals for lighting.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace engine::render_detail {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Three per triangle; the primitives' are counter-clockwise seen from outside, so their
    // back faces can be culled.
    std::vector<std::uint32_t> indices;
};

/// A cube of side 1 around the origin, flat faces.
MeshData BuildBox();
/// A sphere of diameter 1 around the origin.
MeshData BuildSphere(int segments = 24, int rings = 16);
/// A cylinder of diameter 1 and height 1 along Y, around the origin, with caps.
MeshData BuildCylinder(int segments = 24);
/// A capsule of diameter 1 along Y, `height` long from tip to tip (caps included); a height
/// below 1 gives a sphere.
MeshData BuildCapsule(float height, int segments = 24, int capRings = 8);
/// A square of side 1 in the XZ plane, facing +Y.
MeshData BuildPlane();
/// A triangle mesh with flat normals from collider data. Triangles with an index out of
/// range, a non-finite corner or no area are left out; `skipped` counts them.
MeshData BuildTriangleMesh(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                           int* skipped = nullptr);

}  // namespace engine::render_detail
