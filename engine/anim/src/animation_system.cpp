/*
 * Moves each registered animator, then each registered particle system, on by the engine's current
 * clock; Run's own arguments go unused.
 */
#include "engine/anim.h"

namespace engine::anim {

void AnimationSystem::Run(FramePhase /*phase*/, float /*deltaSeconds*/) {
    const Time& time = engine_.GetTime();
    engine_.Registry<Animator>().ForEach([&](Animator& animator) { animator.Advance(time); });
    engine_.Registry<ParticleSystem>().ForEach(
        [&](ParticleSystem& particles) { particles.Advance(time); });
}

}  // namespace engine::anim
