#pragma once
// A headless engine with physics and navigation, and helpers to lay floors and wait for
// their meshes.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/transform.h"

namespace parkour::bots_test {

class NavFixture : public ::testing::Test {
protected:
    NavFixture() {
        engine.AddSubsystem<engine::PhysicsWorld>();
        nav = &engine.AddSubsystem<engine::NavWorld>();
        level = &engine.CreateObject("Level");
    }

    /// A box whose top is at `top`, centred on `center` (x, z), of `size` (x, z).
    engine::GameObject& AddFloor(const char* name, glm::vec3 center, glm::vec2 size) {
        engine::GameObject& box = engine.CreateObject(name, &level->GetTransform());
        box.GetTransform().SetPosition(center - glm::vec3(0, 0.5f, 0));
        box.AddComponent<engine::BoxCollider>()->SetSize({size.x, 1.f, size.y});
        return box;
    }
    engine::NavLink& AddLink(const char* name, const char* tag, glm::vec3 start, glm::vec3 end) {
        engine::GameObject& object = engine.CreateObject(name, &level->GetTransform());
        object.SetTag(tag);
        auto* link = object.AddComponent<engine::NavLink>();
        link->startPoint = start;
        link->endPoint = end;
        return *link;
    }
    /// Builds the level's mesh and runs frames until it has arrived.
    void BuildLevel() {
        auto* surface = level->GetComponent<engine::NavSurface>();
        if (!surface) surface = level->AddComponent<engine::NavSurface>();
        ASSERT_TRUE(surface->BuildNavMesh());
        for (int i = 0; i < 20000 && nav->PendingBuildCount() > 0; ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(nav->PendingBuildCount(), 0) << "the mesh never arrived";
    }

    engine::Engine engine;
    engine::NavWorld* nav = nullptr;
    engine::GameObject* level = nullptr;
};

}  // namespace parkour::bots_test
