/*
 * Works the music and effects switches of a settings popup and checks the mixer's decibel values
 * together with the stored mute flags. Each GameRun builds a new mixer and engine on the settings
 * store it is handed, so whatever one run passes to the next must travel through that store. A
 * click enters at ButtonScale, flips the ToggleButton beside it and ends in the store and, when a
 * manager exists, in the mixer group. The last test leaves the manager out and looks at the stored
 * flag alone.
 */
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "gui/audio_toggle.h"
#include "gui/button_scale.h"
#include "gui/toggle_button.h"
#include "gui_test_support.h"

namespace WLExtension::testing {
namespace {

/// One run of the game's sound: an engine on the shared stored settings, with the audio
/// manager on the game's mixer and a music and an effects switch, as a settings popup has.
struct GameRun {
    // Built anew for each run, so a mute found in a second run cannot be left over from the first
    // run's mixer.
    std::shared_ptr<engine::audio::AudioMixer> mixer =
        std::make_shared<engine::audio::AudioMixer>();
    engine::Engine engine;
    AudioManager* manager = nullptr;
    ToggleButton* music = nullptr;
    ToggleButton* effects = nullptr;

    explicit GameRun(engine::SettingsStore& settings) {
        mixer->groups = {"Master", "Master/BgMusic", "Master/Sfx"};
        // The left name is the one Db asks for and the right one is the group path: "SFX" reads
        // the level of "Master/Sfx".
        mixer->exposedParameters = {
            {"Master", "Master"}, {"BgMusic", "Master/BgMusic"}, {"SFX", "Master/Sfx"}};
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::audio::AudioSystem>(engine);
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        manager = engine.CreateObject("AudioManager").AddComponent<AudioManager>();
        // The object is already active here, so the mixer and default volumes are in place by the
        // first frame but not yet when the component is added.
        manager->mainMixer = mixer;
        manager->defaultBGMusicVolume = 0.5f;
        manager->defaultSfxVolume = 0.8f;
        music = AddSwitch("Music", AudioMixerGroupType::BgMusic);
        effects = AddSwitch("Sound", AudioMixerGroupType::SFX);
        engine.RunFrame();
    }

    ToggleButton* AddSwitch(const std::string& name, AudioMixerGroupType type) {
        engine::GameObject& object = engine.CreateObject(name);
        object.SetActive(false);  // wakes with its fields set, as content builds it
        object.AddComponent<ButtonScale>();
        auto* toggle = object.AddComponent<ToggleButton>();
        object.AddComponent<AudioToggle>()->mixerType = type;
        object.SetActive(true);
        return toggle;
    }

    // Down, up and click arrive in the order of a real tap. Static, so a toggle that lives outside
    // a GameRun can be clicked too.
    static void Click(ToggleButton& toggle) {
        auto* button = toggle.GetComponent<ButtonScale>();
        button->OnPointerDown(Pointer());
        button->OnPointerUp(Pointer());
        button->OnPointerClick(Pointer());
    }

    float Db(const std::string& parameter) const {
        // Starts as NaN so that, if a failed read leaves it untouched, the caller's comparison
        // fails as well instead of passing on a chance zero.
        float value = NAN;
        EXPECT_TRUE(mixer->GetFloat(parameter, value)) << parameter;
        return value;
    }
};

const float kMusicDb = 20.f * std::log10(0.5f);
const float kSfxDb = 20.f * std::log10(0.8f);

TEST(AudioToggle, SwitchesStartOnAndSwitchingOffMutesOnlyItsGroup) {
    engine::MemorySettings settings;
    GameRun run(settings);
    EXPECT_TRUE(run.music->isActive);
    EXPECT_TRUE(run.effects->isActive);

    GameRun::Click(*run.effects);
    EXPECT_FALSE(run.effects->isActive);
    EXPECT_EQ(run.Db("SFX"), kMutedDecibels);
    EXPECT_NEAR(run.Db("BgMusic"), kMusicDb, 1e-4);

    GameRun::Click(*run.effects);
    EXPECT_TRUE(run.effects->isActive);
    EXPECT_NEAR(run.Db("SFX"), kSfxDb, 1e-4) << "back at the effects' default";
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(settings.GetInt("mute_SFX", -1), 0);
}

TEST(AudioToggle, MutedEffectsStayMutedInTheNextGameWhileTheMusicPlays) {
    engine::MemorySettings settings;
    {
        // The inner scope tears the first run down before the second is built, leaving the
        // settings as the sole survivor.
        GameRun first(settings);
        GameRun::Click(*first.effects);
        EXPECT_EQ(settings.GetInt("mute_SFX", -1), 1);
        EXPECT_GE(settings.SaveCount(), 1);
    }
    GameRun second(settings);
    EXPECT_EQ(second.Db("SFX"), kMutedDecibels) << "the manager applies the stored mute";
    EXPECT_NEAR(second.Db("BgMusic"), kMusicDb, 1e-4);
    EXPECT_FALSE(second.effects->isActive) << "the switch shows the stored state";
    EXPECT_TRUE(second.music->isActive);

    GameRun::Click(*second.effects);
    GameRun third(settings);
    EXPECT_NEAR(third.Db("SFX"), kSfxDb, 1e-4);
    EXPECT_TRUE(third.effects->isActive);
}

TEST(AudioToggle, WithoutAnAudioManagerTheChoiceIsStillStored) {
    engine::MemorySettings settings;
    // Neither an AudioSystem nor an AudioManager is set up, so the click has no mixer to act on
    // and the flag must be written without one.
    engine::Engine engine;
    engine.Provide<engine::SettingsStore>(&settings);
    engine.AddSubsystem<engine::tween::TweenManager>(engine);
    engine::GameObject& object = engine.CreateObject("Music");
    object.SetActive(false);
    object.AddComponent<ButtonScale>();
    auto* toggle = object.AddComponent<ToggleButton>();
    object.AddComponent<AudioToggle>()->mixerType = AudioMixerGroupType::BgMusic;
    object.SetActive(true);
    engine.RunFrame();
    GameRun::Click(*toggle);
    EXPECT_EQ(settings.GetInt("mute_BgMusic", -1), 1);
}

}  // namespace
}  // namespace WLExtension::testing
