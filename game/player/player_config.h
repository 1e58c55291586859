#pragma once
/// The player's movement tuning: speeds, jump forces and what counts as a hard landing.

#include "engine/asset.h"

namespace parkour {

/// Fields marked "unused" belong to flying, ladders and vehicles, which the player does not do.
class PlayerConfigPZ : public engine::Asset {
public:
    /// A landing whose vertical velocity is below this (m/s, negative) is a hard landing.
    float HardLandingVelocity = -15.f;
    /// Unused.
    float NormalLandingVelocity = -5.f;
    /// Vertical velocity added by a normal jump, m/s.
    float JumpForce = 8.f;
    /// Vertical velocity added by a high jump (a quick second tap), m/s.
    float HighJumpForce = 11.f;
    /// Unused.
    float FlyVelocityLerpSpeed = 0.f;
    /// Unused.
    float BaseFlyVelocity = 0.f;
    /// Unused.
    float ClimbLadderSpeed = 0.f;
    /// Unused.
    float VehicleBoostSpeed = 0.f;
    /// Running speed, m/s.
    float BaseMoveSpeed = 6.f;
    /// Unused.
    float BoostSpeedValue = 0.f;
    /// Speed factor while crouching (a fraction).
    float CrouchSpeedPercent = 0.5f;
};

}  // namespace parkour
