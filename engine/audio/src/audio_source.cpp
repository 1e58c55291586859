/*
 * Playback state of a source: a state that game code switches, and a clock that
 * AudioSystem::Advance moves on through AdvanceBy. Play registers the source with the engine's
 * audio system on first use and OnDisable takes it out again, so a source needs a new Play after
 * being disabled. Listeners join and leave the system as they are enabled and disabled.
 */
#include <atomic>
#include <cmath>

#include "engine/audio.h"
#include "engine/log.h"

namespace engine::audio {
namespace {

// Shared by every engine, so a device never mistakes one engine's sound for another's.
std::atomic<std::uint64_t> lastPlayId{0};

}  // namespace

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("Cannot play a disabled audio source on '" + Name() + "'");
        return;
    }
    time_ = 0;
    if (!clip) {
        state_ = State::Stopped;
        return;
    }
    if (!system_) {
        AudioSystem* system = GetEngine().Get<AudioSystem>();
        if (!system) {
            Log::Warning("Cannot play audio on '" + Name() + "': the engine has no audio system");
            state_ = State::Stopped;
            return;
        }
        system->Register(*this);
    }
    state_ = State::Playing;
    // A restart gets a new id too, so VoiceRenderer starts it afresh instead of carrying on from
    // the frame it had reached.
    playId_ = ++lastPlayId;
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    time_ = 0;
}

void AudioSource::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
    if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::OnDisable() {
    Stop();
    if (system_) system_->Unregister(*this);
}

void AudioSource::AdvanceBy(double seconds) {
    if (state_ != State::Playing) return;
    const double clipLength = clip ? clip->Length() : 0.0;
    const double length = clipLength > 0 ? clipLength : 0.0;  // NaN counts as 0
    time_ += seconds;
    if (time_ < length) return;
    if (loop && length > 0) {
        // Keeps the overshoot: a 2 s clip at 1.9 s advanced by 0.3 s resumes at 0.2 s.
        time_ = std::fmod(time_, length);
    } else {
        Stop();  // a one-shot ends; an empty clip cannot loop
    }
}

void AudioListener::OnEnable() {
    if (AudioSystem* system = GetEngine().Get<AudioSystem>()) system->AddListener(*this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* system = GetEngine().Get<AudioSystem>()) system->RemoveListener(*this);
}

}  // namespace engine::audio
