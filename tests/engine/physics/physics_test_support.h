/*
 * The fixture owns an engine and its collision world, and the helpers build on `Place`, which
 * makes the object before a collider is added. The references they return belong to objects in the
 * engine, so they must not be used after the object is destroyed. No helper runs a frame; a test
 * that moves an object later has to do that itself or sync the world.
 */
#pragma once
// A headless engine with a collision world and helpers that place simple colliders.

#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/engine.h"
#include "engine/physics.h"

namespace engine::physics_test {

// Compares the distance between the points, not axis by axis: 0.0008 off on two axes is 0.0011 in
// all and fails. A NaN in either vector fails too.
inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected,
                       float tolerance = 1e-3f) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.f, tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

struct PhysicsTest : ::testing::Test {
    Engine engine;
    PhysicsWorld& world = engine.AddSubsystem<PhysicsWorld>();

    // Position and layer are set before a collider exists, so it enters the world in the right
    // place without waiting for a sync.
    GameObject& Place(const std::string& name, const glm::vec3& position, int layer = 0) {
        GameObject& object = engine.CreateObject(name);
        object.GetTransform().SetPosition(position);
        object.SetLayer(layer);
        return object;
    }
    // `size` is the full edge length: a 2 m box at z = 5 begins at z = 4.
    BoxCollider& AddBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                        int layer = 0, bool trigger = false) {
        GameObject& object = Place(name, position, layer);
        auto* box = object.AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return *box;
    }
    SphereCollider& AddSphere(const std::string& name, const glm::vec3& position, float radius,
                              int layer = 0, bool trigger = false) {
        GameObject& object = Place(name, position, layer);
        auto* sphere = object.AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetIsTrigger(trigger);
        return *sphere;
    }
    /// A flat square of two triangles at height `y`, facing up.
    MeshCollider& AddFloorMesh(const std::string& name, float y, float halfSize) {
        GameObject& object = Place(name, {0, y, 0});
        auto* mesh = object.AddComponent<MeshCollider>();
        // The corners are at local height 0 and the object supplies `y`. Both triangles share the
        // diagonal from corner 0 to corner 2, and the order 0, 2, 1 makes the right-hand normal
        // point up; 0, 1, 2 would turn it down.
        mesh->SetMesh({{-halfSize, 0, -halfSize},
                       {halfSize, 0, -halfSize},
                       {halfSize, 0, halfSize},
                       {-halfSize, 0, halfSize}},
                      {0, 2, 1, 0, 3, 2});
        return *mesh;
    }
};

}  // namespace engine::physics_test
