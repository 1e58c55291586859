#pragma once
/// The sound and particles of the player's movement: footsteps paced by walking or crouching,
/// running dust, the speed-boost effect, landing and jump sounds.

#include <memory>

#include "engine/anim.h"
#include "engine/component.h"
#include "engine/object.h"
#include "foundation/caller.h"
#include "player/player_readings.h"
#include "player/player_sound_config.h"

namespace parkour {

class PlayerPZ;

/// One particle system played and stopped by a mark of its own, so repeated calls do not
/// restart it.
class ParticlePlayerPZ : public engine::Component {
public:
    engine::Ref<engine::anim::ParticleSystem> particle;
    /// Marked by `Play`, cleared by `Stop`.
    bool isPlaying = false;

    /// Starts the system unless it is marked playing (or missing), then marks it.
    void Play();
    /// Stops the system when it is marked playing, then clears the mark.
    void Stop();
};

/// Sits on the player. Every frame it paces footsteps (while grounded and moving), runs the
/// dust and the speed effect; it plays the landing puff and sound on each landing and a jump
/// sound on each jump. Missing particles skip their effect; missing clips play nothing.
class PlayerEffectorPZ : public engine::Component {
public:
    /// Slowest motion that makes footsteps, metres per second.
    static constexpr float kFootstepSpeed = 0.2f;
    /// Motion above which running raises dust, metres per second.
    static constexpr float kDustSpeed = 0.1f;

    PlayerEffectorPZ();

    /// Footstep delays and the clips of every sound played here; the player's when not
    /// authored; may be empty.
    std::shared_ptr<PlayerSoundConfigPZ> soundConfigs;
    /// The player; the one on this object when not authored.
    engine::Ref<PlayerPZ> player;
    /// Paces footsteps while upright (running delay and clips).
    WLExtension::DelayCaller walkCaller;
    /// Paces footsteps while crouched (walking delay and clips).
    WLExtension::DelayCaller crouchCaller;
    /// Dust while running on the ground; may be empty.
    engine::Ref<engine::anim::ParticleSystem> movingParticle;
    /// The speed-boost effect; may be empty.
    engine::Ref<ParticlePlayerPZ> speedParticle;
    /// The puff on landing; may be empty.
    engine::Ref<engine::anim::ParticleSystem> landParticle;
    /// The puff under the feet at each jump; may be empty.
    engine::Ref<engine::anim::ParticleSystem> jumpParticle;
    /// The glow around the player while a jump booster runs; may be empty.
    engine::Ref<ParticlePlayerPZ> jumpBoostParticle;

    void Awake() override;
    void Start() override;
    /// Runs `UpdateEffects` on the player's readings.
    void Update() override;

    /// One frame of footsteps, dust and the boosters' effects for `motion`.
    void UpdateEffects(const PlayerMotionPZ& motion);
    /// A landing at vertical velocity `velocity`: hard below `hardLandingVelocity` (equal is
    /// normal). Plays the puff and one clip of the matching list.
    void Land(float velocity, float hardLandingVelocity);
    /// A jump: the jump puff (again from the start) and one of the jump clips.
    void PlayJump();

private:
    void PlayFootsteps(const PlayerMotionPZ& motion);
    void RunDust(const PlayerMotionPZ& motion);
    void RunSpeedEffect(const PlayerMotionPZ& motion);
    void RunJumpBoostEffect(const PlayerMotionPZ& motion);
};

}  // namespace parkour
