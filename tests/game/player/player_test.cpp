#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/register_audio.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/engine_types.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/type_registry.h"
#include "player/player.h"
#include "player/register_player.h"
#include "rooms/checkpoint.h"

namespace parkour {
namespace {

// A started player beside an audio manager, on content holding only the revive screen.
struct PlayerTest : ::testing::Test {
    // One folder per test: CTest runs the tests of this file side by side.
    std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) /
        ("player-content-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    engine::TypeRegistry registry;
    engine::MemorySettings settings;
    std::unique_ptr<engine::Resources> resources;  // outlives the engine's objects
    engine::Engine engine;                         // 60 frames per second
    WLExtension::AudioManager* audio = nullptr;
    PlayerPZ* player = nullptr;
    std::shared_ptr<engine::audio::AudioClip> deadSound =
        std::make_shared<engine::audio::AudioClip>();

    PlayerTest() {
        std::filesystem::create_directories(root / "gui");
        std::ofstream(root / "gui/ReviveGUIPZ.json") << R"({"template": {"name": "ReviveGUIPZ"}})";
        engine::RegisterEngineTypes(registry);
        WLExtension::RegisterAudioTypes(registry);
        RegisterPlayerTypes(registry);
        resources = std::make_unique<engine::Resources>(root, registry);
        engine.Provide<engine::Resources>(resources.get());
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::audio::AudioSystem>(engine);

        audio = engine.CreateObject("AudioManager").AddComponent<WLExtension::AudioManager>();
        audio->mainMixer = GameMixer();
        deadSound->length = 2.f;
        player = engine.CreateObject("Player").AddComponent<PlayerPZ>();
        player->soundConfigs = std::make_shared<PlayerSoundConfigPZ>();
        player->soundConfigs->deadSound = deadSound;
        engine.RunFrame();
        player->SetIsActivated(true);
    }

    static std::shared_ptr<engine::audio::AudioMixer> GameMixer() {
        auto mixer = std::make_shared<engine::audio::AudioMixer>();
        mixer->groups = {"Master", "Master/BgMusic", "Master/Sfx"};
        mixer->exposedParameters = {
            {"Master", "Master"}, {"BgMusic", "Master/BgMusic"}, {"SFX", "Master/Sfx"}};
        return mixer;
    }

    int ReviveScreens() {
        int screens = 0;
        engine.ForEachRoot([&](engine::GameObject& object) {
            screens += object.Name() == "ReviveGUIPZ" && object.IsAlive() ? 1 : 0;
        });
        return screens;
    }

    int ItemsPlaying(const std::shared_ptr<engine::audio::AudioClip>& clip) {
        int playing = 0;
        for (auto* item : audio->GetGameObject().GetComponentsInChildren<WLExtension::AudioItem>())
            playing += item->Source().clip == clip && item->IsPlaying() ? 1 : 0;
        return playing;
    }

    /// Runs frames until `seconds` of real time have passed.
    void RunReal(double seconds) {
        const double end = engine.GetTime().unscaledTime + seconds;
        while (engine.GetTime().unscaledTime + 1e-9 < end) engine.RunFrame();
    }
};

TEST_F(PlayerTest, DiesOnceAndASecondDeathRaisesNothing) {
    int dead = 0;
    std::vector<bool> died;
    const auto onDead = PlayerPZ::OnDead.Add([&] { ++dead; });
    player->OnDie.Add([&](bool canRevive) { died.push_back(canRevive); });

    player->Die(false);
    player->Die(true);
    RunReal(1.5);
    PlayerPZ::OnDead.Remove(onDead);

    EXPECT_EQ(dead, 1);
    EXPECT_EQ(died, std::vector<bool>{false}) << "the instance event carries the first call's flag";
    EXPECT_FALSE(player->IsAlive());
    EXPECT_FALSE(player->IsActivated());
    EXPECT_EQ(ReviveScreens(), 1) << "one offer, even for a death that cannot be revived";
    EXPECT_EQ(ItemsPlaying(deadSound), 1) << "one death sound";
}

TEST_F(PlayerTest, DeathPlaysTheDeathSoundWhenThereIsOne) {
    player->Die(true);
    engine.RunFrame();
    EXPECT_EQ(ItemsPlaying(deadSound), 1);

    // A player without sounds, or without a death sound, dies quietly.
    for (const bool withConfig : {false, true}) {
        SCOPED_TRACE(withConfig ? "no death sound" : "no sound configuration");
        player->Revive();
        player->soundConfigs = withConfig ? std::make_shared<PlayerSoundConfigPZ>() : nullptr;
        const std::size_t items =
            audio->GetGameObject().GetComponentsInChildren<WLExtension::AudioItem>(true).size();
        player->Die(true);
        engine.RunFrame();
        EXPECT_FALSE(player->IsAlive());
        EXPECT_EQ(
            audio->GetGameObject().GetComponentsInChildren<WLExtension::AudioItem>(true).size(),
            items);
    }
}

// The offer counts real time: a slowed or paused game does not hold it back.
TEST_F(PlayerTest, TheReviveOfferOpensAfterOneRealSecond) {
    for (const float timeScale : {1.f, 0.25f, 0.f}) {
        SCOPED_TRACE(timeScale);
        player->Revive();
        engine.SetTimeScale(timeScale);
        const int before = ReviveScreens();
        player->Die(true);
        RunReal(0.95);
        EXPECT_EQ(ReviveScreens(), before) << "not before a real second";
        RunReal(0.1);
        EXPECT_EQ(ReviveScreens(), before + 1);
    }
}

TEST_F(PlayerTest, ReviveReturnsToTheLastCheckpointAndRaisesOnRevive) {
    CheckPointPZ::LastCheckpointPosition = glm::vec3(3.f, 1.f, -7.f);
    player->Die(true);
    int revived = 0;
    bool aliveWhenRaised = false;
    const auto onRevive = PlayerPZ::OnRevive.Add([&] {
        ++revived;
        aliveWhenRaised = player->IsAlive() && player->IsActivated();
    });
    player->Revive();
    PlayerPZ::OnRevive.Remove(onRevive);
    CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);

    EXPECT_EQ(revived, 1);
    EXPECT_TRUE(aliveWhenRaised) << "listeners see a living player";
    EXPECT_EQ(player->GetTransform().Position(), glm::vec3(3.f, 1.f, -7.f));
}

TEST_F(PlayerTest, ContentNamesTheDeathSound) {
    std::filesystem::create_directories(root / "sfx");
    std::ofstream(root / "sfx/Dead.json") << R"({"type": "AudioClip", "length": 1.2})";
    std::ofstream(root / "Sounds.json")
        << R"({"type": "PlayerSoundConfigPZ", "footStepDelayRun": 0.25, "deadSound": "sfx/Dead"})";
    auto sounds = resources->Load<PlayerSoundConfigPZ>("Sounds");
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(sounds->deadSound, nullptr);
    EXPECT_FLOAT_EQ(sounds->deadSound->length, 1.2f);
    EXPECT_FLOAT_EQ(sounds->footStepDelayRun, 0.25f);
}

}  // namespace
}  // namespace parkour
