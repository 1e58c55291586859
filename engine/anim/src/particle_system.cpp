/*
 * Runs a particle system's clock: Play starts it from zero, Advance moves it by scaled or unscaled
 * frame time and wraps or ends it at the duration, and disabling stops and rewinds it.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim.h"
#include "engine/engine_access.h"

namespace engine::anim {

void ParticleSystem::OnEnable() {
    EngineAccess::Registry<ParticleSystem>(GetEngine()).Add(*this, entry_);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    entry_.Leave();
    playing_ = false;
    time_ = 0.f;
}

void ParticleSystem::Play() {
    // A system that is not in its frame walk would report playing without ever ending.
    if (playing_ || !IsActiveAndEnabled()) return;
    playing_ = true;
    time_ = 0.f;
    ++playCount_;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Advance(const engine::Time& time) {
    if (!playing_) return;
    time_ += DeltaFor(
        time, useUnscaledTime ? AnimatorUpdateMode::UnscaledTime : AnimatorUpdateMode::Normal);
    const float cycle = std::max(duration, 0.f);
    if (time_ < cycle) return;
    if (!looping) {
        playing_ = false;
        time_ = cycle;
        return;
    }
    // The overshoot carries into the next loop: 2.3 s in a 2 s cycle continues at 0.3. A zero
    // cycle is handled apart because fmod by 0 gives NaN.
    time_ = cycle > 0.f ? std::fmod(time_, cycle) : 0.f;
}

}  // namespace engine::anim
