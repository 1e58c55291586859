/*
 * Checks the player apart from its movement: dying, the revive offer, reviving, changing skins and
 * loading its sounds. The fixture writes small JSON files into a test folder, and
 * engine::Resources loads screens, effects and skins from there by path. Tests add further files
 * when they need them, and a missing one is itself a case. Outcomes are read from outside the
 * player, as root objects by name, audio items by clip, stored settings and raised events. Waiting
 * is done in unscaled time, so it also works while the game is paused.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/register_audio.h"
#include "case_folder.h"
#include "data/register_data.h"
#include "data/skin_data.h"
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
    // Content paths such as "datas/skins/Red" are relative to this folder and leave out the .json
    // ending.
    std::filesystem::path root = parkour::test::CaseFolder();
    // Resources is constructed with this registry, so the registry is declared first and destroyed
    // last.
    engine::TypeRegistry registry;
    engine::MemorySettings settings;
    std::unique_ptr<engine::Resources> resources;  // outlives the engine's objects
    engine::Engine engine;                         // 60 frames per second
    WLExtension::AudioManager* audio = nullptr;
    PlayerPZ* player = nullptr;
    // ItemsPlaying compares pointers, so the tests keep the same clip objects that the player's
    // configuration holds.
    std::shared_ptr<engine::audio::AudioClip> deadSound =
        std::make_shared<engine::audio::AudioClip>();
    std::shared_ptr<engine::audio::AudioClip> collectSound =
        std::make_shared<engine::audio::AudioClip>();

    PlayerTest() {
        std::filesystem::create_directories(root / "gui");
        std::ofstream(root / "gui/ReviveGUIPZ.json") << R"({"template": {"name": "ReviveGUIPZ"}})";
        // Content files name their class in "type", SkinDataPZ for example, so the types are
        // registered before anything is loaded.
        engine::RegisterEngineTypes(registry);
        WLExtension::RegisterAudioTypes(registry);
        WLExtension::RegisterDataTypes(registry);
        RegisterPlayerTypes(registry);
        resources = std::make_unique<engine::Resources>(root, registry);
        engine.Provide<engine::Resources>(resources.get());
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::audio::AudioSystem>(engine);

        audio = engine.CreateObject("AudioManager").AddComponent<WLExtension::AudioManager>();
        audio->mainMixer = GameMixer();
        // Longer than the 1.5 s that the double death test waits, so the sound is still playing
        // when it is counted.
        deadSound->length = 2.f;
        player = engine.CreateObject("Player").AddComponent<PlayerPZ>();
        player->soundConfigs = std::make_shared<PlayerSoundConfigPZ>();
        player->soundConfigs->deadSound = deadSound;
        player->soundConfigs->Collect = collectSound;
        // The sounds are assigned before this frame because it runs the player's start step.
        // Activation follows by hand; a death takes it away and Revive gives it back.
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

    // Looks at root objects only and skips those no longer alive. The name comes from the "name"
    // in an object's template, which is why the templates written here spell it out.
    int RootsNamed(const std::string& name) {
        int found = 0;
        engine.ForEachRoot([&](engine::GameObject& object) {
            found += object.Name() == name && object.IsAlive() ? 1 : 0;
        });
        return found;
    }
    int ReviveScreens() { return RootsNamed("ReviveGUIPZ"); }
    /// Skins under "datas/skins": "red" without a model, "blue" with one; and the change effect.
    void WriteSkins() {
        std::filesystem::create_directories(root / "datas/skins");
        std::filesystem::create_directories(root / "models");
        std::filesystem::create_directories(root / "vfx");
        std::ofstream(root / "datas/skins/Red.json") << R"({"type": "SkinDataPZ", "ID": "red"})";
        std::ofstream(root / "datas/skins/Blue.json")
            << R"({"type": "SkinDataPZ", "ID": "blue", "ModelPrefab": "models/Blue"})";
        std::ofstream(root / "models/Blue.json") << R"({"template": {"name": "BlueModel"}})";
        std::ofstream(root / "vfx/SkinChangeFX.json")
            << R"({"template": {"name": "SkinChangeFX"}})";
    }

    // Counts items sounding at this moment; one that has finished its clip no longer counts.
    int ItemsPlaying(const std::shared_ptr<engine::audio::AudioClip>& clip) {
        int playing = 0;
        for (auto* item : audio->GetGameObject().GetComponentsInChildren<WLExtension::AudioItem>())
            playing += item->Source().clip == clip && item->IsPlaying() ? 1 : 0;
        return playing;
    }

    /// Runs frames until `seconds` of real time have passed.
    void RunReal(double seconds) {
        // Unscaled time moves on even at a time scale of 0, where a loop on scaled time would
        // never end. The small tolerance keeps rounding in the summed frame times from adding an
        // extra frame.
        const double end = engine.GetTime().unscaledTime + seconds;
        while (engine.GetTime().unscaledTime + 1e-9 < end) engine.RunFrame();
    }
};

TEST_F(PlayerTest, DiesOnceAndASecondDeathRaisesNothing) {
    int dead = 0;
    std::vector<bool> died;
    // OnDead is static and this listener refers to a local, so it is removed before the test ends.
    // OnDie belongs to the one player.
    const auto onDead = PlayerPZ::OnDead.Add([&] { ++dead; });
    player->OnDie.Add([&](bool canRevive) { died.push_back(canRevive); });

    player->Die(false);
    player->Die(true);
    // Long enough for the offer, which comes after one second, and for a second offer if the
    // repeated call had scheduled one.
    RunReal(1.5);
    PlayerPZ::OnDead.Remove(onDead);

    EXPECT_EQ(dead, 1);
    EXPECT_EQ(died, std::vector<bool>{false}) << "the instance event carries the first call's flag";
    EXPECT_FALSE(player->IsAlive());
    EXPECT_FALSE(player->IsActivated());
    EXPECT_EQ(ReviveScreens(), 1) << "one offer, even for a death that cannot be revived";
    EXPECT_EQ(ItemsPlaying(deadSound), 1) << "one death sound";
}

// A death bursts once where the player fell; without the effect's template it dies all the same.
TEST_F(PlayerTest, ADeathLeavesOneBurstWhereThePlayerFell) {
    player->Die(true);
    engine.RunFrame();
    EXPECT_EQ(RootsNamed("DeathFX"), 0) << "no template: no effect";
    EXPECT_FALSE(player->IsAlive());

    // The template appears only after a death has already looked for it in vain, so the second
    // death must look again and not remember the failure.
    std::filesystem::create_directories(root / "vfx");
    std::ofstream(root / "vfx/DeathFX.json") << R"({"template": {"name": "DeathFX"}})";
    // A dead player cannot die again, so it is revived first. The position is set afterwards
    // because Revive moves the player to the checkpoint.
    player->Revive();
    player->GetTransform().SetPosition({2.f, -1.f, 5.f});
    player->Die(true);
    player->Die(true);
    engine.RunFrame();
    EXPECT_EQ(RootsNamed("DeathFX"), 1) << "one burst for one death";
    engine.ForEachRoot([](engine::GameObject& object) {
        if (object.Name() == "DeathFX") {
            EXPECT_EQ(object.GetTransform().Position(), glm::vec3(2.f, -1.f, 5.f));
        }
    });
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
        // Counts the items whatever their clip. The first death's sound may still be playing, so a
        // count of playing items would say less about whether this death added one.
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
        // Ends the death of the round before; in the first round the player is still alive.
        player->Revive();
        engine.SetTimeScale(timeScale);
        // Screens opened in earlier rounds are still there, so each round compares with its own
        // starting count.
        const int before = ReviveScreens();
        player->Die(true);
        // Both waits together span 1.05 s and so enclose the one-second mark. On scaled time the
        // offer would need 4 s at a scale of 0.25 and would never open at 0.
        RunReal(0.95);
        EXPECT_EQ(ReviveScreens(), before) << "not before a real second";
        RunReal(0.1);
        EXPECT_EQ(ReviveScreens(), before + 1);
    }
}

TEST_F(PlayerTest, ReviveReturnsToTheLastCheckpointAndRaisesOnRevive) {
    // Away from the origin, so the final position shows that the player was moved here.
    CheckPointPZ::LastCheckpointPosition = glm::vec3(3.f, 1.f, -7.f);
    player->Die(true);
    int revived = 0;
    bool aliveWhenRaised = false;
    const auto onRevive = PlayerPZ::OnRevive.Add([&] {
        ++revived;
        // Read inside the listener, because a check after Revive returns could not tell whether
        // the state was restored before or after the event.
        aliveWhenRaised = player->IsAlive() && player->IsActivated();
    });
    player->Revive();
    PlayerPZ::OnRevive.Remove(onRevive);
    // The checkpoint is static, so it is reset for the tests that follow, ahead of the checks.
    CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);

    EXPECT_EQ(revived, 1);
    EXPECT_TRUE(aliveWhenRaised) << "listeners see a living player";
    EXPECT_EQ(player->GetTransform().Position(), glm::vec3(3.f, 1.f, -7.f));
}

TEST_F(PlayerTest, ASkinIsStoredEvenWhenItHasNoModel) {
    WriteSkins();
    auto red = resources->Load<SkinDataPZ>("datas/skins/Red");
    auto blue = resources->Load<SkinDataPZ>("datas/skins/Blue");
    ASSERT_TRUE(red && blue);
    player->GetTransform().SetPosition({1.f, 2.f, 3.f});
    player->ChangeSkin(nullptr);
    EXPECT_FALSE(settings.HasKey("skin"));

    // The skin without a model goes first, while the counts of effects and sounds can still be
    // compared with zero.
    player->ChangeSkin(red.get());
    engine.RunFrame();
    EXPECT_EQ(settings.GetString("skin"), "red");
    EXPECT_EQ(RootsNamed("SkinChangeFX"), 0) << "no model: no change effect";
    EXPECT_EQ(ItemsPlaying(collectSound), 0) << "and no sound";

    player->ChangeSkin(blue.get());
    engine.RunFrame();
    EXPECT_EQ(settings.GetString("skin"), "blue");
    EXPECT_EQ(RootsNamed("SkinChangeFX"), 1);
    EXPECT_EQ(ItemsPlaying(collectSound), 1);
}

TEST_F(PlayerTest, AChosenSkinIsWrittenToTheSettingsFileAtOnce) {
    WriteSkins();
    auto red = resources->Load<SkinDataPZ>("datas/skins/Red");
    ASSERT_TRUE(red);
    const std::filesystem::path file = root / "settings.json";
    // Stands in for the in-memory store during this one call, since only a store with a file can
    // show when it is written.
    engine::FileSettings stored(file);
    engine.Provide<engine::SettingsStore>(&stored);
    player->ChangeSkin(red.get());
    // The fixture's store goes back in before the local one leaves scope; otherwise the engine
    // would keep a pointer to a destroyed object.
    engine.Provide<engine::SettingsStore>(&settings);
    // A second FileSettings on the same path reads the file itself, so a value held only in the
    // first one's memory would not be found.
    EXPECT_EQ(engine::FileSettings(file).GetString("skin"), "red") << "the next start reads it";
}

// The start step dresses the player in the stored skin; an unknown one changes nothing.
TEST_F(PlayerTest, TheStoredSkinIsPutOnAtStart) {
    WriteSkins();
    for (const char* stored : {"nobody", "blue"}) {
        SCOPED_TRACE(stored);
        // Stored before the new player exists, because its start step is what reads the key.
        settings.SetString("skin", stored);
        const int effects = RootsNamed("SkinChangeFX");
        // The fixture's player has already started, so each round needs a new one to go through
        // the start step.
        auto* second = engine.CreateObject("Player 2").AddComponent<PlayerPZ>();
        second->soundConfigs = player->soundConfigs;
        engine.RunFrame();
        EXPECT_TRUE(second->IsAlive());
        // An unknown name gives no effect and "blue" gives one, counted from before this player
        // was made.
        EXPECT_EQ(RootsNamed("SkinChangeFX") - effects, std::string(stored) == "blue" ? 1 : 0);
        EXPECT_EQ(settings.GetString("skin"), stored);
    }
}

TEST_F(PlayerTest, ContentNamesTheDeathSound) {
    std::filesystem::create_directories(root / "sfx");
    std::ofstream(root / "sfx/Dead.json") << R"({"type": "AudioClip", "length": 1.2})";
    // The sound is named by path, so loading the configuration must load the clip as well. The
    // length of 1.2 checked below can only come from that second file.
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
