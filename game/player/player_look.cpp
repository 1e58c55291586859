// The player's calls into its look: the graphic that holds the model, and the animator on the
// current model. Each call is skipped while the player has no graphic or its model no animator.

#include "data/skin_data.h"
#include "player/character_animator.h"
#include "player/character_graphic.h"
#include "player/character_model.h"
#include "player/player.h"

namespace parkour {
namespace {

CharacterAnimatorPZ* AnimatorOf(const PlayerPZ& player) {
    CharacterGraphicPZ* graphic = player.Graphic();
    CharacterModelPZ* model = graphic ? graphic->Model() : nullptr;
    return model ? model->Animator() : nullptr;
}

}  // namespace

void PlayerPZ::AnimatorJump() {
    if (CharacterAnimatorPZ* animator = AnimatorOf(*this)) animator->Jump();
}

void PlayerPZ::AnimatorChangeState(AnimationState state) {
    if (CharacterAnimatorPZ* animator = AnimatorOf(*this)) animator->ChangeState(state);
}

void PlayerPZ::AnimatorLanding(bool hard) {
    if (CharacterAnimatorPZ* animator = AnimatorOf(*this)) animator->Landing(hard);
}

void PlayerPZ::AnimatorChangeVehicle(bool crouch) {
    if (CharacterAnimatorPZ* animator = AnimatorOf(*this))
        animator->ChangeVehicle(crouch ? VehicleType::Crouch : VehicleType::Foot);
}

void PlayerPZ::AnimatorAction(ActionType type) {
    if (CharacterAnimatorPZ* animator = AnimatorOf(*this)) animator->Action(type);
}

void PlayerPZ::AnimatorSetTargetMoveSpeed(float speed) {
    if (CharacterAnimatorPZ* animator = AnimatorOf(*this)) animator->SetSpeed(speed);
}

void PlayerPZ::GraphicChangeModel(SkinDataPZ& skin) {
    if (CharacterGraphicPZ* graphic = Graphic()) graphic->ChangeModel(&skin);
}

void PlayerPZ::GraphicSetTargetRotation(const glm::quat& rotation) {
    if (CharacterGraphicPZ* graphic = Graphic()) graphic->SetTargetRotation(rotation);
}

void PlayerPZ::GraphicToggleView(bool isTps) {
    if (CharacterGraphicPZ* graphic = Graphic()) graphic->ToggleView(isTps);
}

}  // namespace parkour
