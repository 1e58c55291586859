/*
 * Each Advance moves the registered sources on by the unscaled frame time, turns those still
 * playing into voices with a gain worked out against the current listener, and hands the whole
 * batch to the device. Sources and listeners are held as Refs and tested before use, since the
 * objects may be gone. Register and Unregister keep a source's system_ pointer in step with its
 * place in the list.
 */
#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/audio.h"
#include "engine/transform.h"

namespace engine::audio {

void NullAudioDevice::Mix(const std::vector<Voice>& voices, float /*realDeltaSeconds*/) {
    lastMix_ = voices;
    ++mixCount_;
}

void NullAudioDevice::MixFrame(std::vector<Voice>& voices, float /*realDeltaSeconds*/) {
    // The caller gets the previous mix's vector back, so its memory is reused; Advance clears it
    // before filling it again.
    lastMix_.swap(voices);
    ++mixCount_;
}

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device) : engine_(engine) {
    SetDevice(std::move(device));
}

AudioSystem::~AudioSystem() {
    // A source that outlives the system would otherwise call Unregister through a dangling pointer
    // when disabled.
    for (const auto& ref : sources_) {
        if (AudioSource* source = ref.Get()) source->system_ = nullptr;
    }
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    // Null becomes the silent device, so Advance can use device_ untested.
    device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void AudioSystem::Register(AudioSource& source) {
    source.system_ = this;
    sources_.emplace_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    source.system_ = nullptr;
    std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return !r || r.Get() == &source; });
}

void AudioSystem::AddListener(AudioListener& listener) {
    // Avoids a double entry and moves a listener added again to the end, where Listener looks
    // first.
    RemoveListener(listener);
    listeners_.emplace_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    std::erase_if(listeners_,
                  [&](const Ref<AudioListener>& r) { return !r || r.Get() == &listener; });
}

AudioListener* AudioSystem::Listener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
        if (AudioListener* listener = it->Get()) return listener;
    }
    return nullptr;
}

void AudioSystem::Advance() {
    const float delta = engine_.GetTime().unscaledDeltaTime;
    const AudioListener* listener = Listener();
    const glm::vec3 listenerPosition =
        listener ? listener->GetTransform().Position() : glm::vec3(0.f);
    voices_.clear();
    bool stale = false;
    for (const auto& ref : sources_) {
        AudioSource* source = ref.Get();
        if (!source) {
            stale = true;
            continue;
        }
        // Advancing comes before the test, so a one-shot that ends within this frame yields no
        // voice.
        source->AdvanceBy(delta);
        if (source->IsPlaying()) {
            const float gain = AudibilityAt(*source, listener ? &listenerPosition : nullptr);
            voices_.push_back(
                {source, source->clip.get(), source->Time(), gain, source->loop, source->PlayId()});
        }
    }
    // Erasing waits until the loop is over, as it would invalidate the iteration.
    if (stale) std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    device_->MixFrame(voices_, delta);
}

namespace {

// NaN counts as 0.
float Clamp01(float value) {
    return value > 0.f ? std::min(value, 1.f) : 0.f;
}

float DistanceGain(const AudioSource& source, float distance) {
    const float minDistance = std::max(source.minDistance, 1e-3f);
    const float maxDistance = std::max(source.maxDistance, minDistance);
    // Written as a negation so that a NaN distance also gives full gain.
    if (!(distance > minDistance)) return 1.f;
    switch (source.rolloffMode) {
        case AudioRolloffMode::Logarithmic:
            // With distances 2 and 10, a source at 4 gets 0.5; from 10 onwards it stays at 0.2 and
            // never fades out.
            return minDistance / std::min(distance, maxDistance);
        case AudioRolloffMode::Linear:
            // An empty range would divide by zero below.
            if (maxDistance <= minDistance) return 0.f;
            return std::clamp(1.f - (distance - minDistance) / (maxDistance - minDistance), 0.f,
                              1.f);
        case AudioRolloffMode::Custom:
            break;
    }
    return 1.f;
}

}  // namespace

float AudioSystem::Audibility(const AudioSource& source) const {
    const AudioListener* listener = Listener();
    if (!listener) return AudibilityAt(source, nullptr);
    const glm::vec3 listenerPosition = listener->GetTransform().Position();
    return AudibilityAt(source, &listenerPosition);
}

float AudioSystem::AudibilityAt(const AudioSource& source,
                                const glm::vec3* listenerPosition) const {
    float gain = Clamp01(source.volume);
    if (source.outputAudioMixerGroup) gain *= source.outputAudioMixerGroup->Gain();
    const float blend = Clamp01(source.spatialBlend);
    if (blend > 0.f && listenerPosition) {
        const float distance = glm::distance(source.GetTransform().Position(), *listenerPosition);
        // Blend fades the effect of distance: at 0.5, a distance gain of 0.2 becomes a factor of
        // 0.6.
        gain *= 1.f + blend * (DistanceGain(source, distance) - 1.f);
    }
    return gain;
}

std::size_t AudioSystem::PlayingCount() const {
    return static_cast<std::size_t>(
        std::count_if(sources_.begin(), sources_.end(),
                      [](const Ref<AudioSource>& r) { return r && r->IsPlaying(); }));
}

}  // namespace engine::audio
