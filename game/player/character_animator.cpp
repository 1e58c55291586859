/*
 * Turns requests about a character's movement and actions into animator parameters. Update eases
 * the running speed toward its target every frame, while state, jump, landing and vehicle calls
 * write at once. Action stores its callbacks and starts a routine that runs them around a wait,
 * with IsDoingAction refusing overlaps. Without an animator the writes are skipped, but the
 * recorded state and the callbacks still work.
 */
#include "player/character_animator.h"

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "engine/time.h"

namespace parkour {

CharacterAnimatorPZ::CharacterAnimatorPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void CharacterAnimatorPZ::Awake() {
    if (!animator) animator = GetComponent<Animator>();
}

void CharacterAnimatorPZ::Update() {
    // A 0.02 s frame gives 0.02 × 5 = 0.1, so a speed heading from 0 to 6 reaches 0.6, then 1.14.
    // The clamp makes a frame longer than 0.2 s land on the target instead of overshooting it.
    const float t = std::clamp(GetTime().deltaTime * changeMoveSpeed, 0.f, 1.f);
    moveSpeed += (targetMoveSpeed - moveSpeed) * t;
    if (animator) animator->SetFloat(moveSpeedKeyHash, moveSpeed);
}

bool CharacterAnimatorPZ::IsDoingAction() const {
    // The routine stops without finishing when the model is deactivated; the flag alone
    // would then refuse every later action.
    if (!isDoingAction_) return false;
    // An empty handle means StartRoutine has not returned yet, so the flag alone decides; this
    // covers an Action requested from inside the start callback.
    return !actionRoutine_ || GetEngine().Routines().IsRunning(actionRoutine_);
}

void CharacterAnimatorPZ::ChangeState(AnimationState s) {
    if (s == currentState_) return;
    SetTrigger(changeStateKH);
    WriteState(s);
}

void CharacterAnimatorPZ::SwitchState(AnimationState s) {
    if (animator) animator->ResetTrigger(changeStateKH);
    SetTrigger(changeStateKH);
    WriteState(s);
}

void CharacterAnimatorPZ::SetState(AnimationState s) {
    WriteState(s);
}

void CharacterAnimatorPZ::ChangeVehicle(VehicleType t) {
    if (animator) animator->SetInteger(vehicleTypeKH, static_cast<int>(t));
    SetTrigger(changeStateKH);
}

void CharacterAnimatorPZ::ChangeCarryType(CarryType t) {
    if (animator) animator->SetInteger(carryTypeKH, static_cast<int>(t));
    carryingType_ = t;
}

void CharacterAnimatorPZ::Landing(LandingType t) {
    if (animator) animator->SetInteger(landingTypeKH, static_cast<int>(t));
    SetTrigger(landingKH);
}

void CharacterAnimatorPZ::Jump() {
    SetTrigger(jumpKH);
}

void CharacterAnimatorPZ::Climb() {
    SetTrigger(climbKH);
}

void CharacterAnimatorPZ::Action(ActionType type, std::function<void()> onStart,
                                 std::function<void()> callback, std::function<void()> finish) {
    // Refusing before anything is overwritten leaves the running action its own callbacks.
    if (IsDoingAction() || !IsActiveAndEnabled()) return;
    OnActionTriggered = std::move(callback);
    OnStartActionTriggered = std::move(onStart);
    actioningType = type;
    // The previous action's handle has to go first: left in place, it would make IsDoingAction
    // answer false while the new routine runs its opening part.
    actionRoutine_ = {};
    actionRoutine_ = StartRoutine(ActionRoutine(type, std::move(finish)));
}

engine::Routine CharacterAnimatorPZ::ActionRoutine(ActionType type, std::function<void()> finish) {
    isDoingAction_ = true;
    if (animator) animator->SetInteger(actionTypeKH, static_cast<int>(type));
    SetTrigger(actionKH);
    if (OnStartActionTriggered) OnStartActionTriggered();
    co_await engine::WaitForSeconds{kActionSeconds};
    if (OnActionTriggered) OnActionTriggered();
    if (finish) finish();
    isDoingAction_ = false;
}

void CharacterAnimatorPZ::SetTrigger(int hash) {
    if (animator) animator->SetTrigger(hash);
}

void CharacterAnimatorPZ::ResetAllTrigger() {
    if (!animator) return;
    for (const int hash : {changeStateKH, jumpKH, climbKH, landingKH, actionKH})
        animator->ResetTrigger(hash);
}

void CharacterAnimatorPZ::SetUnscale(bool unscale) {
    if (!animator) return;
    animator->SetUpdateMode(unscale ? engine::anim::AnimatorUpdateMode::UnscaledTime
                                    : engine::anim::AnimatorUpdateMode::Normal);
}

void CharacterAnimatorPZ::TriggerActionEvent() {
    if (OnActionTriggered) OnActionTriggered();
}

void CharacterAnimatorPZ::TriggerStartActionEvent() {
    if (OnStartActionTriggered) OnStartActionTriggered();
}

void CharacterAnimatorPZ::WriteState(AnimationState s) {
    if (animator) animator->SetInteger(stateKH, static_cast<int>(s));
    // Recorded even without an animator, because ChangeState compares against it.
    currentState_ = s;
}

}  // namespace parkour
