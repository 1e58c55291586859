/*
 * Gathers what the effects need from the player, its motor or capsule, and its configuration into
 * plain values, with usable defaults where a source is absent.
 */
#include "player/player_readings.h"

#include <limits>

#include "engine/physics.h"
#include "player/player.h"
#include "player/player_config.h"
#include "player/simple_character_controller.h"

namespace parkour {

PlayerMotionPZ ReadPlayerMotion(const PlayerPZ& player) {
    PlayerMotionPZ motion;
    motion.crouching = player.isCrouching();
    motion.speedUp = player.IsSpeedUp();
    motion.jumpBoost = player.HasJumpBoost();
    // The motor takes precedence over the capsule; with neither, the motion stays ungrounded at
    // zero velocity, which yields no footsteps or dust.
    if (const SimpleCharacterController* motor = player.Mover()) {
        motion.grounded = motor->isGrounded();
        motion.velocity = motor->Velocity();
    } else if (const auto* capsule = player.GetComponent<engine::CharacterController>()) {
        // A player without its motor (a bare test object): the capsule's contact below.
        motion.grounded = capsule->IsGrounded();
        motion.velocity = capsule->Velocity();
    }
    return motion;
}

float HardLandingVelocityOf(const PlayerPZ& player) {
    if (const PlayerConfigPZ* configs = player.Configs()) return configs->HardLandingVelocity;
    // This is the most negative finite float, so no finite velocity compares below it.
    return std::numeric_limits<float>::lowest();  // no configuration: no landing is hard
}

engine::Event<float>* LandedEventOf(PlayerPZ& player) {
    return &player.OnLanded;
}

}  // namespace parkour
