#pragma once
/// What the player's effects read of the player and its motor, in one place. The effector
/// takes these readings instead of reaching into the motor itself, so its rules can be run
/// on any readings (tests, replays) and the wiring to the motor lives here alone.

#include <glm/vec3.hpp>

#include "engine/event.h"

namespace parkour {

class PlayerPZ;

/// The player's movement as its effects see it in one frame.
struct PlayerMotionPZ {
    /// The motor's ground check found ground.
    bool grounded = false;
    /// The capsule's measured velocity of its last move, metres per second.
    glm::vec3 velocity{0.f};
    /// The player is crouched.
    bool crouching = false;
    /// A speed boost is running.
    bool speedUp = false;
    /// A high jump or double jump boost is running.
    bool jumpBoost = false;
};

/// The player's movement now.
PlayerMotionPZ ReadPlayerMotion(const PlayerPZ& player);
/// The vertical velocity below which a landing is hard (a negative number, metres per
/// second), from the player's configuration.
float HardLandingVelocityOf(const PlayerPZ& player);
/// The player's landing event (with the vertical velocity at impact); null while the player
/// raises none.
engine::Event<float>* LandedEventOf(PlayerPZ& player);

}  // namespace parkour
