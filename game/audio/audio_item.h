#pragma once
/// One sound the audio manager plays: a small component wrapping the audio source on its object.

#include <functional>
#include <memory>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/function.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace WLExtension {

/// Plays one sound at a time for the audio manager, with fades and a callback when a one-shot ends.
class AudioItem : public engine::Component {
public:
    /// The audio source on the same object; found or added on first use when empty.
    engine::Ref<engine::audio::AudioSource> source;
    /// Runs when a one-shot sound started by `PlaySoundOnce` ends.
    engine::Function<void()> finished;
    /// The running volume fade, if any.
    engine::RoutineHandle ieSmooth;

    /// The source, found on the object or added to it when missing.
    engine::audio::AudioSource& Source();

    /// Whether the source is playing (a paused one is not).
    bool IsPlaying();
    /// Stops, then plays `clip` once and runs `finished` when it ends (nothing for a missing clip).
    void PlaySoundOnce(std::shared_ptr<engine::audio::AudioClip> clip);
    /// Stops, then plays `clip` over and over (nothing for a missing clip).
    void PlaySoundLoop(std::shared_ptr<engine::audio::AudioClip> clip);
    /// Plays the source's clip from its start.
    void Play();
    /// Stops the source.
    void StopSound();
    /// Pauses the source at once.
    void PauseImmedietely();
    /// Resumes the source at once.
    void UnpauseImmedietely();
    /// Fades the volume to 0 by `speed` per real second; the sound keeps playing, silent. A
    /// speed of 0 never arrives, a negative one fades the other way.
    void PauseSmoothy(float speed = 10.f);
    /// Resumes the source at once and fades the volume to 1 by `speed` per real second (0 never
    /// arrives, a negative speed fades the other way).
    void UnpauseSmoothy(float speed = 10.f);
    /// Sets `finished`.
    void OnCompleted(engine::Function<void()> callback);
    /// Stops the source, forgets `finished` and deactivates the object.
    void Recyle();
    /// Routes the source into `group` (null: straight to the output).
    void SetMixer(std::shared_ptr<engine::audio::AudioMixerGroup> group);
    /// Makes the sound fully 3D with the roll-off `mode` and distances in metres.
    void Set3DSound(engine::audio::AudioRolloffMode mode, float minDistance, float maxDistance);
    /// Makes the sound 2D.
    void SetNormalSound();

private:
    engine::Routine PlayOnce(std::shared_ptr<engine::audio::AudioClip> clip);
    engine::Routine Smooth(float target, float speed, std::function<void()> onComplete);
    void StartFade(float target, float speed);
};

}  // namespace WLExtension
