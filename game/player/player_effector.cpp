/*
 * Turns the player's movement into sound and particles along two paths. Every frame one reading of
 * the motion is taken and handed to the footstep, dust, speed and jump-boost steps, so they all
 * judge the same values. Jumps and landings arrive instead as events bound in `Start`, which
 * relies on `Awake` having found the player first. Sounds and particles are looked up separately,
 * so a missing one silences only its own part.
 */
#include "player/player_effector.h"

#include <glm/geometric.hpp>

#include "audio/audio_manager.h"
#include "player/player.h"

namespace parkour {
namespace {

/// Plays one clip of `clips`, picked uniformly at random; nothing for an empty list or
/// without an audio manager.
void PlayOneOf(const std::vector<PlayerSoundConfigPZ::ClipPtr>& clips) {
    if (clips.empty()) return;
    if (auto* audio = WLExtension::AudioManager::Ins()) audio->PlaySFX(clips);
}

}  // namespace

// ---- ParticlePlayerPZ -----------------------------------------------------------------------

void ParticlePlayerPZ::Play() {
    // The mark is set even without a particle, so a system assigned while marked starts only after
    // a `Stop` and another `Play`.
    if (particle && !isPlaying) particle->Play();
    isPlaying = true;
}

void ParticlePlayerPZ::Stop() {
    if (particle && isPlaying) particle->Stop();
    isPlaying = false;
}

// ---- PlayerEffectorPZ -----------------------------------------------------------------------

PlayerEffectorPZ::PlayerEffectorPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void PlayerEffectorPZ::Awake() {
    if (!player) player = GetComponent<PlayerPZ>();
    // Must follow the player lookup, because the fallback sounds come from that player; authored
    // sounds are kept.
    if (!soundConfigs && player) soundConfigs = player->soundConfigs;
}

void PlayerEffectorPZ::Start() {
    // Bound to this effector, so a destroyed player's effector is never called again.
    PlayerPZ::OnJump.Add(*this, [this] { PlayJump(); });
    // The jump event belongs to the class and is bound even without a player, while the landing
    // event belongs to one player and needs it.
    PlayerPZ* target = player.Get();
    if (!target) return;
    if (engine::Event<float>* landed = LandedEventOf(*target)) {
        landed->Add(*this, [this](float velocity) {
            // The threshold is read at each landing rather than at binding, so a changed
            // configuration counts from the next landing.
            PlayerPZ* landing = player.Get();
            Land(velocity, landing ? HardLandingVelocityOf(*landing) : 0.f);
        });
    }
}

void PlayerEffectorPZ::Update() {
    if (PlayerPZ* target = player.Get()) UpdateEffects(ReadPlayerMotion(*target));
}

void PlayerEffectorPZ::UpdateEffects(const PlayerMotionPZ& motion) {
    PlayFootsteps(motion);
    RunDust(motion);
    RunSpeedEffect(motion);
    RunJumpBoostEffect(motion);
}

void PlayerEffectorPZ::PlayFootsteps(const PlayerMotionPZ& motion) {
    if (!soundConfigs || !motion.grounded) return;
    // The length includes vertical speed, and exactly 0.2 still makes steps. At 0.15 there is dust
    // but no footstep, since dust needs only more than 0.1.
    if (glm::length(motion.velocity) < kFootstepSpeed) return;
    // Crouched steps are walking steps: the walking delay and clips.
    WLExtension::DelayCaller& caller = motion.crouching ? crouchCaller : walkCaller;
    // Set before every call, so a changed delay in the sound configuration reaches the pacing
    // without rebinding.
    caller.timeDelay =
        motion.crouching ? soundConfigs->footStepDelayWalk : soundConfigs->footStepDelayRun;
    if (caller.Call(GetEngine()))
        PlayOneOf(motion.crouching ? soundConfigs->footStepWalkSounds
                                   : soundConfigs->footStepRunSounds);
}

void PlayerEffectorPZ::RunDust(const PlayerMotionPZ& motion) {
    engine::anim::ParticleSystem* dust = movingParticle.Get();
    if (!dust) return;
    const bool shouldPlay = motion.grounded && glm::length(motion.velocity) > kDustSpeed;
    if (shouldPlay && !dust->IsPlaying()) dust->Play();
    if (!shouldPlay && dust->IsPlaying()) dust->Stop();
}

void PlayerEffectorPZ::RunSpeedEffect(const PlayerMotionPZ& motion) {
    ParticlePlayerPZ* effect = speedParticle.Get();
    if (!effect) return;
    if (motion.speedUp) {
        effect->Play();
    } else {
        effect->Stop();
    }
}

void PlayerEffectorPZ::RunJumpBoostEffect(const PlayerMotionPZ& motion) {
    ParticlePlayerPZ* effect = jumpBoostParticle.Get();
    if (!effect) return;
    if (motion.jumpBoost) {
        effect->Play();
    } else {
        effect->Stop();
    }
}

void PlayerEffectorPZ::Land(float velocity, float hardLandingVelocity) {
    if (landParticle) landParticle->Play();
    if (!soundConfigs) return;
    // With a threshold of -15, a landing at -18 takes the hard clips, while -15 and -6 take the
    // normal ones.
    PlayOneOf(velocity < hardLandingVelocity ? soundConfigs->hardLandingSounds
                                             : soundConfigs->landingSounds);
}

void PlayerEffectorPZ::PlayJump() {
    if (engine::anim::ParticleSystem* puff = jumpParticle.Get()) {
        // A second jump in the air puffs again even while the first puff still plays.
        puff->Stop();
        puff->Play();
    }
    if (soundConfigs) PlayOneOf(soundConfigs->jumpSounds);
}

}  // namespace parkour
