// Per-frame cost of the audio system (advancing and mixing the sources that are playing), of
// the output's mixing on the audio thread, and of decoding a WAV as a clip loads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio.h"
#include "engine/audio_output.h"
#include "engine/audio_types.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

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

// The voices of a busy frame: `count` looping one-second sounds at different gains.
struct BusyVoices {
    explicit BusyVoices(int count) {
        auto sound = std::make_shared<engine::audio::SoundData>();
        sound->samples.resize(engine::audio::kSampleRate * engine::audio::kChannels);
        for (std::size_t i = 0; i < sound->samples.size(); ++i)
            sound->samples[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
        clip->file = {"busy.wav", sound};
        for (int i = 0; i < count; ++i) {
            voices.push_back({nullptr, clip.get(), 0.01 * i, 0.02f * static_cast<float>(i % 40),
                              true, static_cast<std::uint64_t>(i + 1)});
        }
    }
    std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>();
    std::vector<engine::audio::Voice> voices;
};

// One callback buffer of the SDL output (1024 frames, ~21 ms at 48 kHz) over N voices, with a
// fresh submission from the game before each, as when the game runs faster than the buffer.
void BM_RenderBuffer(benchmark::State& state) {
    BusyVoices busy(static_cast<int>(state.range(0)));
    engine::audio::VoiceRenderer renderer;
    std::vector<float> out(1024 * engine::audio::kChannels);
    for (auto _ : state) {
        renderer.Submit(busy.voices, 1 / 60.f);
        renderer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_RenderBuffer)->Arg(8)->Arg(32);

// Decoding a 16 s mono music loop at the given rate to the engine's 48 kHz stereo, as the
// clip loads: 22.05 kHz goes through the resampler, 48 kHz (the shipped sounds' rate) is
// copied.
void BM_DecodeMusicLoop(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const std::uint32_t frames = 16 * rate;
    std::string wav = "RIFF";
    auto put = [&wav](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    put(36 + frames * 2, 4);
    wav += "WAVEfmt ";
    for (auto [value, bytes] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {rate, 4}, {rate * 2, 4}, {2u, 2}, {16u, 2}})
        put(value, bytes);
    wav += "data";
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) put((i * 53) % 16000, 2);
    for (auto _ : state) {
        std::string error;
        auto sound = engine::audio::DecodeWav(wav.data(), wav.size(), error);
        benchmark::DoNotOptimize(sound);
    }
}
BENCHMARK(BM_DecodeMusicLoop)->Arg(22050)->Arg(48000)->Unit(benchmark::kMillisecond);

// Every shipped clip loaded from the content folder as the game loads it: decoded (1) or,
// with no sound output, only measured (0).
void BM_LoadShippedClips(benchmark::State& state) {
    engine::TypeRegistry registry;
    engine::audio::RegisterAudioTypes(registry);
    std::size_t clips = 0;
    for (auto _ : state) {
        engine::Resources resources(PARKOUR_CONTENT_DIR, registry);
        resources.SetSoundsDecoded(state.range(0) != 0);
        clips = 0;
        for (const char* folder : {"audio", "audio/sfx", "audio/music"})
            clips += resources.LoadAll<engine::audio::AudioClip>(folder).size();
    }
    state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_LoadShippedClips)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
