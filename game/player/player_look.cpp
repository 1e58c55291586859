// The player's calls into its look: the animator on the current model and the graphic that
// holds the model. They arrive with the character animation; until then the player has no
// graphic, so each call is skipped as the player skips them for a missing graphic.

#include "player/player.h"

namespace parkour {

void PlayerPZ::AnimatorJump() {}

void PlayerPZ::AnimatorChangeState(AnimationState /*state*/) {}

void PlayerPZ::AnimatorLanding(bool /*hard*/) {}

void PlayerPZ::AnimatorChangeVehicle(bool /*crouch*/) {}

void PlayerPZ::AnimatorAction(ActionType /*type*/) {}

void PlayerPZ::AnimatorSetTargetMoveSpeed(float /*speed*/) {}

void PlayerPZ::GraphicChangeModel(SkinDataPZ& /*skin*/) {}

void PlayerPZ::GraphicSetTargetRotation(const glm::quat& /*rotation*/) {}

void PlayerPZ::GraphicToggleView(bool /*isTps*/) {}

}  // namespace parkour
