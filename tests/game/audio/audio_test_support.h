#pragma once
// Shared set-up of the audio tests: the game's mixer and a manager on a headless engine.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/settings.h"

namespace WLExtension::testing {

/// Gives `engine` what the audio manager uses: `settings` as its stored settings (it must
/// outlive the engine) and an audio system on a null device.
inline engine::Engine& WithAudioServices(engine::Engine& engine, engine::SettingsStore& settings) {
    engine.Provide<engine::SettingsStore>(&settings);
    engine.AddSubsystem<engine::audio::AudioSystem>(engine);
    return engine;
}

inline std::shared_ptr<engine::audio::AudioClip> Clip(float seconds) {
    auto clip = std::make_shared<engine::audio::AudioClip>();
    clip->length = seconds;
    return clip;
}

/// The game's mixer: "Master" with "BgMusic" and "Sfx" under it, each with its exposed volume.
inline std::shared_ptr<engine::audio::AudioMixer> GameMixer(bool withSfxGroup = true) {
    auto mixer = std::make_shared<engine::audio::AudioMixer>();
    mixer->groups = {"Master", "Master/BgMusic"};
    mixer->exposedParameters = {{"Master", "Master"}, {"BgMusic", "Master/BgMusic"}};
    if (withSfxGroup) {
        mixer->groups.push_back("Master/Sfx");
        mixer->exposedParameters.push_back({"SFX", "Master/Sfx"});
    }
    return mixer;
}

/// A manager on the game's mixer, music default 0.5 and effects 0.8. It starts on the first
/// frame, so a test can store settings before calling `StartManager`.
struct AudioFixture : ::testing::Test {
    engine::MemorySettings settings;  // outlives the engine
    engine::Engine engine;            // 60 frames per second
    std::shared_ptr<engine::audio::AudioMixer> mixer = GameMixer();
    engine::GameObject& host = WithAudioServices(engine, settings).CreateObject("AudioManager");
    AudioManager* manager = host.AddComponent<AudioManager>();

    AudioFixture() {
        manager->mainMixer = mixer;
        manager->defaultBGMusicVolume = 0.5f;
        manager->defaultSfxVolume = 0.8f;
    }

    void StartManager() { engine.RunFrame(); }

    float Db(const std::string& parameter) const {
        float value = NAN;
        EXPECT_TRUE(mixer->GetFloat(parameter, value)) << parameter;
        return value;
    }

    /// Every item under the manager, active or not.
    std::vector<AudioItem*> Items() const { return host.GetComponentsInChildren<AudioItem>(true); }

    int PlayingItems() const {
        int playing = 0;
        for (AudioItem* item : Items()) playing += item->IsPlaying() ? 1 : 0;
        return playing;
    }

    /// The voices the null device got on the last frame.
    const std::vector<engine::audio::Voice>& LastMix() {
        return static_cast<const engine::audio::NullAudioDevice&>(
                   engine.Get<engine::audio::AudioSystem>()->Device())
            .LastMix();
    }
};

}  // namespace WLExtension::testing
