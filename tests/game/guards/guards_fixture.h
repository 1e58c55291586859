#pragma once
// A headless engine with physics, navigation, tweens, sound and in-memory stored settings; a
// floor with its navigation mesh, the player far away, and guards made to order.

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../audio/audio_test_support.h"
#include "bots/navmesh_agent_controller.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "guards/police_bot.h"
#include "player/player.h"
#include "player/player_triggers.h"

namespace parkour::guards_test {

class GuardsTest : public ::testing::Test {
protected:
    GuardsTest() {
        WLExtension::testing::WithAudioServices(engine, settings);
        engine.AddSubsystem<engine::PhysicsWorld>();
        nav = &engine.AddSubsystem<engine::NavWorld>();
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        audio = engine.CreateObject("AudioManager").AddComponent<WLExtension::AudioManager>();
        audio->mainMixer = WLExtension::testing::GameMixer();

        engine::GameObject& floor = engine.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
        surface = floor.AddComponent<engine::NavSurface>();

        engine::GameObject& object = engine.CreateObject("Player");
        object.GetTransform().SetPosition({15, 0, 15});
        object.AddComponent<engine::CharacterController>()->SetCenter({0, 1, 0});
        player = object.AddComponent<PlayerPZ>();
        player->OnDie.Add([this](bool) { ++deaths; });
    }
    ~GuardsTest() override {
        PlayerPZ::OnDead.Clear();
        PlayerPZ::OnRevive.Clear();
    }

    /// Builds the floor's mesh and runs frames until it has arrived.
    void BuildMesh() {
        ASSERT_TRUE(surface->BuildNavMesh());
        for (int i = 0; i < 20000 && nav->PendingBuildCount() > 0; ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(nav->PendingBuildCount(), 0) << "the mesh never arrived";
    }

    /// A guard of class G at `position` with its detection volume; it starts on the next frame.
    template <class G = PoliceBotPZ>
    G& AddGuard(const glm::vec3& position = {0, 0, 0}) {
        engine::GameObject& volume = engine.CreateObject("Detection");
        auto* area = volume.AddComponent<PlayerTriggerAreaPZ>();
        engine::GameObject& object = engine.CreateObject("Guard");
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::NavAgent>();
        object.AddComponent<NavmeshAgentControllerPZ>();
        G* guard = object.AddComponent<G>();
        guard->playerTriggerArea = area;
        guard->AttackRange = 1.5f;
        return *guard;
    }
    engine::Transform& Point(const glm::vec3& position) {
        engine::GameObject& object = engine.CreateObject("GuardPoint");
        object.GetTransform().SetPosition(position);
        return object.GetTransform();
    }
    static PlayerTriggerAreaPZ& Area(PoliceBotPZ& guard) { return *guard.playerTriggerArea.Get(); }
    static engine::NavAgent& Agent(PoliceBotPZ& guard) { return *guard.AgentController()->Agent(); }
    void PutPlayer(const glm::vec3& position) { player->GetTransform().SetPosition(position); }

    /// Sounds of `clip` playing now (each play has a source of its own while it lasts).
    int Playing(const std::shared_ptr<engine::audio::AudioClip>& clip) {
        int playing = 0;
        for (auto* source : engine.FindObjectsOfType<engine::audio::AudioSource>())
            playing += source->clip == clip && source->IsPlaying() ? 1 : 0;
        return playing;
    }

    engine::MemorySettings settings;  // outlives the engine
    engine::Engine engine;            // 60 frames per second
    engine::NavWorld* nav = nullptr;
    engine::NavSurface* surface = nullptr;
    WLExtension::AudioManager* audio = nullptr;
    PlayerPZ* player = nullptr;
    int deaths = 0;
};

}  // namespace parkour::guards_test
