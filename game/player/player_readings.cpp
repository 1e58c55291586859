#include "player/player_readings.h"

#include <limits>

#include "engine/physics.h"
#include "player/player.h"

namespace parkour {

// Until the player carries its motor and configuration, the readings come from the capsule
// on the player's object: its contact below stands for the motor's ground check, and no
// landing counts as hard.

PlayerMotionPZ ReadPlayerMotion(const PlayerPZ& player) {
    PlayerMotionPZ motion;
    if (const auto* capsule = player.GetComponent<engine::CharacterController>()) {
        motion.grounded = capsule->IsGrounded();
        motion.velocity = capsule->Velocity();
    }
    return motion;
}

float HardLandingVelocityOf(const PlayerPZ& /*player*/) {
    return std::numeric_limits<float>::lowest();
}

engine::Event<float>* LandedEventOf(PlayerPZ& /*player*/) {
    return nullptr;
}

}  // namespace parkour
