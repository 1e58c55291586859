#pragma once
/// The character's side of the engine animator: the one place that writes its parameters.
/// It sits on the character model beside the animator, smooths the running speed and turns
/// states, jumps, landings, vehicles, carried things and actions into parameter writes.

#include <functional>
#include <vector>

#include "engine/anim.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "player/character_types.h"

namespace parkour {

class CharacterAnimatorPZ : public engine::Component {
public:
    using Animator = engine::anim::Animator;

    /// How fast the running speed follows its target: the share of the gap closed per second.
    static constexpr float changeMoveSpeed = 5.f;
    /// Seconds an action runs before its hit callback.
    static constexpr float kActionSeconds = 0.5f;

    // The parameters it writes, by the hash of their names.
    static constexpr int moveSpeedKeyHash = Animator::StringToHash("MoveSpeed");
    static constexpr int climbKH = Animator::StringToHash("Climb");
    static constexpr int changeStateKH = Animator::StringToHash("ChangeState");
    static constexpr int stateKH = Animator::StringToHash("State");
    static constexpr int landingTypeKH = Animator::StringToHash("LandingType");
    static constexpr int landingKH = Animator::StringToHash("Landing");
    static constexpr int vehicleTypeKH = Animator::StringToHash("VehicleType");
    static constexpr int jumpKH = Animator::StringToHash("Jump");
    static constexpr int actionKH = Animator::StringToHash("Action");
    static constexpr int actionTypeKH = Animator::StringToHash("ActionType");
    static constexpr int carryTypeKH = Animator::StringToHash("CarryType");

    CharacterAnimatorPZ();

    /// Authored; read by no behaviour.
    std::vector<float> actionTime;
    /// The engine animator; the one on the same object when not authored.
    engine::Ref<Animator> animator;
    /// Smoothed running speed written to "MoveSpeed", metres per second.
    float moveSpeed = 0.f;
    /// The speed the smoothing moves toward; the owner writes it every frame.
    float targetMoveSpeed = 0.f;
    /// The running action's hit and start callbacks (also called by authored clip events).
    std::function<void()> OnActionTriggered;
    std::function<void()> OnStartActionTriggered;
    /// Type of the last action started.
    ActionType actioningType = ActionType::Attack;

    /// The last state written to "State".
    AnimationState CurrentState() const { return currentState_; }
    /// The last carry type written.
    CarryType CarryingType() const { return carryingType_; }
    /// True while an action runs (it ends early when the model is deactivated).
    bool IsDoingAction() const;

    /// Moves to state `s`, firing "ChangeState"; nothing when `s` is the current state.
    void ChangeState(AnimationState s);
    /// Moves to state `s` and fires "ChangeState" again even when it is the current state.
    void SwitchState(AnimationState s);
    /// Writes state `s` without firing anything.
    void SetState(AnimationState s);
    /// Writes the vehicle type and fires "ChangeState"; the state stays.
    void ChangeVehicle(VehicleType t);
    void ChangeCarryType(CarryType t);
    /// Writes the landing type and fires "Landing".
    void Landing(LandingType t);
    /// The player's form: a hard or a normal landing.
    void Landing(bool hard) { Landing(hard ? LandingType::Hard : LandingType::Normal); }
    void Jump();
    void Climb();
    /// Starts an action of `type`: "ActionType" and "Action" at once with `onStart`, then
    /// after 0.5 s of game time `callback` and `finish`. Ignored, callbacks included, while
    /// another action runs or while the model is inactive.
    void Action(ActionType type, std::function<void()> onStart = {},
                std::function<void()> callback = {}, std::function<void()> finish = {});
    void SetSpeed(float speed) { targetMoveSpeed = speed; }
    /// Fires the trigger with that hash.
    void SetTrigger(int hash);
    /// Resets "ChangeState", "Jump", "Climb", "Landing" and "Action".
    void ResetAllTrigger();
    /// Animates on real time when true (a first-person character in a paused game), on game
    /// time when false.
    void SetUnscale(bool unscale);
    /// Calls the running action's hit or start callback (from authored clip events).
    void TriggerActionEvent();
    void TriggerStartActionEvent();

    void Awake() override;
    void Update() override;

private:
    engine::Routine ActionRoutine(ActionType type, std::function<void()> finish);
    void WriteState(AnimationState s);

    AnimationState currentState_ = AnimationState::Locomotion;
    CarryType carryingType_ = CarryType::Normal;
    bool isDoingAction_ = false;
    engine::RoutineHandle actionRoutine_;
};

}  // namespace parkour
