// Per-frame cost of the audio system: advancing and mixing the sources that are playing.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/transform.h"

namespace {

using engine::audio::AudioClip;
using engine::audio::AudioListener;
using engine::audio::AudioMixer;
using engine::audio::AudioSource;
using engine::audio::AudioSystem;

std::shared_ptr<AudioMixer> GameMixer() {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->groups = {"Master", "Master/BgMusic", "Master/Sfx"};
    mixer->exposedParameters = {
        {"Master", "Master"}, {"BgMusic", "Master/BgMusic"}, {"SFX", "Master/Sfx"}};
    // Levels away from 0 dB, as the player's volume settings leave them.
    mixer->SetFloat("Master", -3.f);
    mixer->SetFloat("BgMusic", -12.f);
    mixer->SetFloat("SFX", -6.f);
    return mixer;
}

// One audio frame over N looping sources: a few 2D ones through the music group, the rest
// 3D effects around a listener, as in a busy level.
void BM_AudioFrame(benchmark::State& state) {
    engine::Engine engine;
    AudioSystem& audio = engine.AddSubsystem<AudioSystem>(engine);
    const auto mixer = GameMixer();
    const auto music = mixer->FindMatchingGroups("BgMusic").front();
    const auto sfx = mixer->FindMatchingGroups("Sfx").front();
    auto clip = std::make_shared<AudioClip>();
    clip->length = 1000.f;  // never wraps during the run

    engine.CreateObject("listener").AddComponent<AudioListener>();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject& object = engine.CreateObject("speaker " + std::to_string(i));
        object.GetTransform().SetPosition({static_cast<float>(i), 0.f, 2.f});
        auto* source = object.AddComponent<AudioSource>();
        source->clip = clip;
        source->loop = true;
        const bool ambient = i % 8 == 0;
        source->outputAudioMixerGroup = ambient ? music : sfx;
        source->spatialBlend = ambient ? 0.f : 1.f;
        source->maxDistance = 50.f;
        source->Play();
    }
    engine.RunFrame();  // a real frame delta for the steps below
    for (auto _ : state) audio.Advance();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AudioFrame)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
