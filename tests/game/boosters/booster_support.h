#pragma once
// What the booster tests share: a headless engine with tweens and a bare player, and boosters
// made in code.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "boosters/boosters.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "player/player.h"
#include "player/player_config.h"

namespace parkour::testing {

template <class B>
std::shared_ptr<B> MakeBooster(const std::string& id, int timeUse) {
    auto booster = std::make_shared<B>();
    booster->ID = id;
    booster->TimeUse = timeUse;
    return booster;
}

struct BoosterFixture : ::testing::Test {
    engine::MemorySettings settings;  // outlives the engine
    engine::Engine engine;            // 60 frames per second
    engine::tween::TweenManager& tweens = engine.AddSubsystem<engine::tween::TweenManager>(engine);
    PlayerPZ* player = nullptr;
    engine::GameObject* shield = nullptr;

    BoosterFixture() { engine.Provide<engine::SettingsStore>(&settings); }

    /// A player without motor or graphic: what the boosters switch is all it has.
    PlayerPZ& AddPlayer() {
        engine::GameObject& object = engine.CreateObject("Player");
        player = object.AddComponent<PlayerPZ>();
        player->configs = std::make_shared<PlayerConfigPZ>();
        shield = &engine.CreateObject("Shield", &object.GetTransform());
        shield->SetActive(false);
        player->shield = shield;
        return *player;
    }

    void RunSeconds(float seconds) {
        engine.RunFrames(static_cast<int>(std::lround(seconds * 60)));
    }
};

}  // namespace parkour::testing
