/*
 * Walks the engine's registries each LateUpdate, advancing animators before particle systems.
 */
#include "engine/anim.h"
#include "engine/engine_access.h"

namespace engine::anim {

void AnimationSystem::Run(FramePhase /*phase*/, float /*deltaSeconds*/) {
    // The delta argument goes unused because each component picks scaled or real time from this
    // clock.
    const Time& time = engine_.GetTime();
    EngineAccess::Registry<Animator>(engine_).ForEach(
        [&](Animator& animator) { animator.Advance(time); });
    EngineAccess::Registry<ParticleSystem>(engine_).ForEach(
        [&](ParticleSystem& particles) { particles.Advance(time); });
}

}  // namespace engine::anim
