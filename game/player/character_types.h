#pragma once
/// The values the character code writes into its animator parameters.

#include "booster_data/vehicle_kinds.h"
#include "items/carry_type.h"

namespace parkour {

/// The character's main animation state ("State").
enum class AnimationState { Locomotion = 0, Falling = 1, ClimbLadder = 2, Dead = 3 };
/// How hard a landing was ("LandingType").
enum class LandingType { Normal = 0, Hard = 1 };
/// A player action ("ActionType").
enum class ActionType { Attack = 0, Click = 1, Open = 2, Item = 3 };
/// Which hand an inverse-kinematics target moves.
enum class IKType { RightHand = 0, LeftHand = 1 };

}  // namespace parkour
