#pragma once
// An engine with tweens, physics and in-memory stored settings, at 60 frames per second.

#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "engine/tween.h"

namespace parkour {

struct MechanicsTest : ::testing::Test {
    engine::MemorySettings settings;
    engine::Engine engine;
    engine::PhysicsWorld& world = engine.AddSubsystem<engine::PhysicsWorld>();

    MechanicsTest() {
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
    }

    engine::GameObject& Object(const std::string& name, engine::Transform* parent = nullptr) {
        return engine.CreateObject(name, parent);
    }
    /// Runs frames for about `seconds` of game time.
    void RunSeconds(float seconds) { engine.RunFrames(static_cast<int>(seconds * 60.f + 0.5f)); }
};

}  // namespace parkour
