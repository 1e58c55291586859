#include "audio/audio_item.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/time.h"

namespace WLExtension {
namespace {

// Equal within a millionth of the larger magnitude (and never closer than a few of the smallest
// floats), so a fade ends on the target despite rounding.
bool Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8.f);
    return std::fabs(b - a) < tolerance;
}

// A step of `maxStep` towards `target`, landing on it rather than passing it. A negative step
// moves away from the target.
float MoveTowards(float current, float target, float maxStep) {
    if (std::fabs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

}  // namespace

engine::audio::AudioSource& AudioItem::Source() {
    if (!source) {
        auto* found = GetComponent<engine::audio::AudioSource>();
        source = found ? found : GetGameObject().AddComponent<engine::audio::AudioSource>();
    }
    return *source;
}

bool AudioItem::IsPlaying() {
    return Source().IsPlaying();
}

void AudioItem::PlaySoundOnce(std::shared_ptr<engine::audio::AudioClip> clip) {
    if (!clip) return;
    Source().Stop();
    StartRoutine(PlayOnce(std::move(clip)));
}

engine::Routine AudioItem::PlayOnce(std::shared_ptr<engine::audio::AudioClip> clip) {
    engine::audio::AudioSource& played = Source();
    played.clip = std::move(clip);
    played.loop = false;
    played.Play();
    // A later PlaySoundOnce restarts the source without stopping this wait, so every waiting
    // play ends with the last clip. The condition captures a local by reference (see WaitWhile).
    const engine::Ref<engine::audio::AudioSource> watched(&played);
    co_await engine::WaitWhile([&watched] { return watched && watched->IsPlaying(); });
    if (finished) {
        auto callback = finished;  // the callback may recycle this item and clear `finished`
        callback();
    }
}

void AudioItem::PlaySoundLoop(std::shared_ptr<engine::audio::AudioClip> clip) {
    if (!clip) return;
    engine::audio::AudioSource& played = Source();
    played.Stop();
    played.clip = std::move(clip);
    played.loop = true;
    played.Play();
}

void AudioItem::Play() {
    Source().Play();
}

void AudioItem::StopSound() {
    Source().Stop();
}

void AudioItem::PauseImmedietely() {
    Source().Pause();
}

void AudioItem::UnpauseImmedietely() {
    Source().UnPause();
}

void AudioItem::PauseSmoothy(float speed) {
    StartFade(0.f, speed);
}

void AudioItem::UnpauseSmoothy(float speed) {
    StartFade(1.f, speed);
    Source().UnPause();
}

void AudioItem::StartFade(float target, float speed) {
    if (ieSmooth) StopRoutine(ieSmooth);
    ieSmooth = StartRoutine(Smooth(target, speed, nullptr));
}

engine::Routine AudioItem::Smooth(float target, float speed, std::function<void()> onComplete) {
    // A speed of 0 holds the volume and the fade waits on until another replaces it; a negative
    // speed moves the volume away from its target (the mixer hears at most full volume).
    float volume = Source().volume;
    for (;;) {
        if (Approximately(volume, target)) {
            Source().volume = target;  // land exactly: a faded-in sound ends at full volume
            if (onComplete) onComplete();
            co_return;
        }
        volume = MoveTowards(volume, target, GetTime().unscaledDeltaTime * speed);
        Source().volume = volume;
        co_await engine::NextFrame{};
    }
}

void AudioItem::OnCompleted(engine::Function<void()> callback) {
    finished = std::move(callback);
}

void AudioItem::Recyle() {
    Source().Stop();
    finished = nullptr;
    GetGameObject().SetActive(false);
}

void AudioItem::SetMixer(std::shared_ptr<engine::audio::AudioMixerGroup> group) {
    Source().outputAudioMixerGroup = std::move(group);
}

void AudioItem::Set3DSound(engine::audio::AudioRolloffMode mode, float minDistance,
                           float maxDistance) {
    engine::audio::AudioSource& s = Source();
    s.spatialBlend = 1.f;
    s.rolloffMode = mode;
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
}

void AudioItem::SetNormalSound() {
    Source().spatialBlend = 0.f;
}

}  // namespace WLExtension
