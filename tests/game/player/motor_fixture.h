#pragma once
// A headless engine with a collision world, boxes to stand on and a character: a capsule with
// the motor on it, tuned as the game's content tunes the player.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "player/player.h"
#include "player/simple_character_controller.h"

namespace parkour::testing {

inline constexpr int kPlayerLayer = 6;
inline constexpr float kFrame = 1.f / 60.f;

/// The motor's tuning in the game's content: a ray from 0.13 m above the feet, 1 m long.
inline std::shared_ptr<SCharacterControllerConfig> MotorConfig() {
    auto config = std::make_shared<SCharacterControllerConfig>();
    config->Gravity = 20.f;
    config->MinFallVelocity = -30.f;
    config->EnvReduceSpeed = 2.f;
    config->GroundCast.Layer = engine::kAllLayers & ~engine::LayerBit(kPlayerLayer);
    config->GroundCast.Distance = 1.f;
    config->GroundCast.StartOffset = {0.f, 0.13f, 0.f};
    config->GroundCast.Direction = {0.f, -1.f, 0.f};
    config->ClimbConfig.Layer = config->GroundCast.Layer;
    config->ClimbConfig.BeginOffset = {0.f, 1.5f, 0.f};
    config->ClimbConfig.RaycastDistance = 0.6f;
    config->ClimbConfig.RaycastRadius = 0.2f;
    config->ClimbConfig.TargetOffset = 0.5f;
    return config;
}

struct MotorTest : ::testing::Test {
    engine::Engine engine;
    engine::PhysicsWorld& world = engine.AddSubsystem<engine::PhysicsWorld>();
    engine::input::Input& input = engine.AddSubsystem<engine::input::Input>();

    MotorTest() { engine.RunFrame(); }  // from here on a frame's delta is 1/60 s

    engine::BoxCollider& AddBox(const std::string& name, const glm::vec3& center,
                                const glm::vec3& size) {
        engine::GameObject& object = engine.CreateObject(name);
        object.GetTransform().SetPosition(center);
        auto* box = object.AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return *box;
    }
    /// A floor whose top is at `top`, 40 m square around the origin.
    engine::BoxCollider& AddFloor(float top = 0.f) {
        return AddBox("floor", {0.f, top - 0.5f, 0.f}, {40.f, 1.f, 40.f});
    }
    /// A 1.8 m capsule of radius 0.35 with the motor, its feet at `feet`.
    SimpleCharacterController& AddCharacter(const glm::vec3& feet,
                                            engine::GameObject* object = nullptr) {
        if (!object) object = &engine.CreateObject("character");
        object->SetLayer(kPlayerLayer);
        object->GetTransform().SetPosition(feet);
        auto* capsule = object->AddComponent<engine::CharacterController>();
        capsule->SetHeight(1.8f);
        capsule->SetRadius(0.35f);
        capsule->SetCenter({0.f, 0.9f, 0.f});
        auto* motor = object->AddComponent<SimpleCharacterController>();
        motor->configs = MotorConfig();
        motor->controller = capsule;
        motor->normalHeight = 1.8f;
        motor->crouchHeight = 1.56f;
        return *motor;
    }
    /// One frame of the motor's owner: the step, then the engine's frame.
    void Step(SimpleCharacterController& motor, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            motor.UpdateMovement();
            engine.RunFrame();
        }
    }
    static glm::vec3 Feet(const SimpleCharacterController& motor) {
        return motor.GetTransform().Position();
    }
};

/// The player on a 40 m floor at the origin, tuned as the content tunes it, activated.
struct PlayerOnFloorTest : MotorTest {
    engine::MemorySettings settings;
    SimpleCharacterController* motor = nullptr;
    PlayerPZ* player = nullptr;

    PlayerOnFloorTest() {
        engine.Provide<engine::SettingsStore>(&settings);
        AddFloor();
        engine::GameObject& object = engine.CreateObject("Player");
        motor = &AddCharacter({0.f, 0.01f, 0.f}, &object);
        player = object.AddComponent<PlayerPZ>();
        player->configs = std::make_shared<PlayerConfigPZ>();
        player->configs->BaseMoveSpeed = 6.f;
        player->configs->CrouchSpeedPercent = 0.5f;
        player->configs->JumpForce = 8.f;
        player->configs->HighJumpForce = 11.f;
        player->mover = motor;
        engine.RunFrame();
        player->SetIsActivated(true);
        engine.RunFrame();
    }
    ~PlayerOnFloorTest() override { PlayerPZ::OnJump.Clear(); }

    void RunSeconds(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60.f));
        for (int i = 0; i < frames; ++i) engine.RunFrame();
    }
    glm::vec3 Position() const { return player->GetTransform().Position(); }
};

}  // namespace parkour::testing
