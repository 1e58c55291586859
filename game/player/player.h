#pragma once
/// The player character: it turns the move input into motion of its motor relative to the
/// camera, turns toward where it runs, jumps (a quick second tap gives a high jump), crouches,
/// dies and revives at the last checkpoint, changes skins and forwards item pick-ups and boss
/// attacks. What happens to it is published through static events.
///
/// Move input: the on-screen joystick's input vector or the held keys W/A/S/D and the arrows,
/// whichever changed last (controls/move_input.h); either way any deflection runs at full
/// speed. Drags on the look panel turn the camera. Space asks for a jump as the jump button
/// does; C (or Left Control) toggles crouching.

#include <functional>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "controls/move_input.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "foundation/event_variable.h"
#include "player/attack_target.h"
#include "player/character_types.h"
#include "player/player_config.h"
#include "player/player_sound_config.h"

namespace engine {
struct RaycastHit;
}

namespace parkour {

class CharacterGraphicPZ;
class InteractableTriggerPZ;
class ItemPZ;
class PlayerTriggerManagerPZ;
class RotatorPZ;
class SimpleCharacterController;
class SkinDataPZ;
class StorageManagerPZ;

/// Declared for the player's state; holds nothing.
class PlayerStatePZ {};

class PlayerPZ : public engine::Component {
public:
    /// Two taps this close together (seconds of game time) make the second a high jump.
    static constexpr float kHighJumpTapSeconds = 0.5f;
    /// How far the player turns toward its motion per second (a slerp factor of Δt × 10).
    static constexpr float kTurnRate = 10.f;

    PlayerPZ() { UseFrameHooks(engine::FrameHooks::Update); }

    /// The last created player (never cleared, so test it before use).
    static PlayerPZ* Instance() { return instance_.Get(); }

    /// Raised by a jump, after the motor took the impulse.
    static inline engine::Event<> OnJump;
    /// Raised by a death.
    static inline engine::Event<> OnDead;
    /// Raised by a revive.
    static inline engine::Event<> OnRevive;
    /// Raised in every frame in which the player runs (takes move input while activated).
    static inline engine::Event<> OnMove;
    /// Declared for the jump count; the player raises it nowhere.
    static inline engine::Event<int> OnUpdateJumpCount;

    /// Movement tuning (authored; without it the player neither runs nor jumps).
    std::shared_ptr<PlayerConfigPZ> configs;
    /// The player's sounds; may be empty, and then the player plays none.
    std::shared_ptr<PlayerSoundConfigPZ> soundConfigs;
    /// The camera whose facing is "forward" for the move input; without one, the world's +Z.
    engine::Ref<engine::Transform> _mcamera;
    /// The visual side; may be empty (every call to it is skipped then).
    engine::Ref<CharacterGraphicPZ> graphic;
    /// The shield shown by `ToggleShield`; may be empty.
    engine::Ref<engine::GameObject> shield;
    /// The view: true for third person.
    bool isTPS = true;
    /// The motor.
    engine::Ref<SimpleCharacterController> mover;
    /// The camera rig's yaw pivot; may be empty.
    engine::Ref<RotatorPZ> rotator;
    /// Held only.
    engine::Ref<PlayerTriggerManagerPZ> triggerManager;
    /// Carried items.
    engine::Ref<StorageManagerPZ> storage;
    /// Held; read by nothing.
    float flyVelocity = 0.f;
    float targetFlyVelocity = 0.f;
    /// Game time of the last landing.
    float lastTimeInGround = 0.f;
    /// Held; read by nothing.
    float minVelY = 0.f;
    /// Speed of the last move input: 0 without input, else the current speed.
    float moveMagnitude = 0.f;
    /// Jumps since the last landing.
    int countJump = 0;
    /// Held; read by nothing.
    engine::Ref<InteractableTriggerPZ> attacker;
    EventVariablePZ<int> jumpCountVar;
    /// Game time of the previous jump tap; far in the past until the first tap.
    float lastTime = -1000.f;
    /// Running speed while a speed boost runs, m/s; 0 or less keeps the base speed.
    float speedUpMoveSpeed = 0.f;

    /// A landing, with the vertical velocity at impact.
    engine::Event<float> OnLanded;
    /// A death, with the can-revive flag.
    engine::Event<bool> OnDie;

    bool isCrouching() const { return isCrouching_; }
    /// The next jump uses the high jump force: a quick second tap, or a high jump boost.
    bool HighJumpOn() const { return highJumpOn_ || highJumpBoost_; }
    /// A double jump was made in this sequence, or a double jump boost runs.
    bool DoubleJumpOn() const { return doubleJumpOn_ || doubleJumpBoost_; }
    /// While set (by a booster), every jump uses the high jump force.
    void SetHighJumpBoost(bool on) { highJumpBoost_ = on; }
    /// While set (by a booster), one more jump may be made in the air.
    void SetDoubleJumpBoost(bool on) { doubleJumpBoost_ = on; }
    /// A high jump or double jump boost runs.
    bool HasJumpBoost() const { return highJumpBoost_ || doubleJumpBoost_; }
    /// A speed boost runs: the player runs at `speedUpMoveSpeed`.
    bool IsSpeedUp() const { return isSpeedUp_; }
    void SetIsSpeedUp(bool value) { isSpeedUp_ = value; }
    /// The player takes input and moves; false until the gameplay manager activates it.
    bool IsActivated() const { return isActivated_; }
    void SetIsActivated(bool activated) { isActivated_ = activated; }
    /// True from the start step until death.
    bool IsAlive() const { return isAlive_; }
    /// Read by traps: an invincible player walks through them untouched.
    bool IsInvincible() const { return isInvincible_; }
    void SetIsInvincible(bool invincible) { isInvincible_ = invincible; }

    /// Jumps allowed before landing: two, three while a double jump boost runs.
    int maxJumpCount() const { return doubleJumpBoost_ ? 3 : 2; }
    bool IsFlying() const { return false; }
    bool CanAction() const { return true; }
    float SpeedPercent() const { return 0.f; }
    /// The force the next jump of this sequence uses.
    float JumpForce() const;
    /// The running speed now: the base speed (the boosted one while a speed boost runs),
    /// scaled while crouching.
    float targetMoveSpeed() const;
    /// The motor's ground state.
    bool IsGrounded() const;

    SimpleCharacterController* Mover() const { return mover.Get(); }
    CharacterGraphicPZ* Graphic() const { return graphic.Get(); }
    StorageManagerPZ* Storage() const { return storage.Get(); }
    RotatorPZ* Rotator() const { return rotator.Get(); }
    PlayerConfigPZ* Configs() const { return configs.get(); }

    /// The jump rules: a tap within half a second of the previous one (with at most one jump
    /// made since landing) is a high jump; in the air a third jump is refused. Only while
    /// activated.
    void Jump();
    /// Flips crouching.
    void ToggleCrouch();
    void SetCrouch(bool crouch);
    /// Puts the player at `point`'s world position and rotation, stops its motion and, with
    /// `refocus`, turns the camera the way it faces. Ignored for an empty point.
    void SetPosition(engine::Transform* point, bool refocus);
    /// Faces `target` horizontally and turns the camera with it; ignored for an empty target.
    void Look(engine::Transform* target);
    /// Ends the player's life once: deactivates it and its capsule, raises the death events,
    /// plays the death sound and opens the revive offer one real second later, whatever
    /// `canRevive` says. A second death is ignored; `mustDie` changes nothing.
    void Die(bool canRevive, bool mustDie = false);
    /// Back to the last checkpoint position, alive and active. Velocities, crouching and the
    /// jump count stay as they were.
    void Revive();
    /// Sets `IsActivated` when alive.
    void ActiveIfAlive();
    /// Clears `IsActivated`.
    void Deactive();
    /// Stores the skin's ID under "skin" and, when it has a model, dresses the player in it
    /// with the collect sound and the change effect. Ignored for an empty skin.
    void ChangeSkin(SkinDataPZ* newModel);
    void ToggleView(bool isTps);
    /// Shows or hides the shield, when there is one.
    void ToggleShield(bool active);
    /// Has `item` hang in the hand under `target`, then calls `finish`. Ignored without both.
    void PickUp(ItemPZ* item, engine::Transform* target, const std::function<void()>& finish);
    /// Adds one to the item's stored count, recycles the item and plays the collect sound.
    /// Ignored for an item without data.
    void Collect(ItemPZ* item);
    /// Attack: hits the target's boss; Item: picks up the target's item; Click and Open: calls
    /// `callback`.
    void Action(ActionType type, engine::Transform* target, const std::function<void()>& callback,
                const std::function<void()>& finish);
    /// Hits `boss` once; ignored for an empty boss or a dead player.
    void Attack(AttackTargetPZ* boss);
    void StartClimb();
    void EndClimb();
    /// A drag of the look input, in screen pixels: turns the camera while activated.
    void OnLookInput(const glm::vec2& delta);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// The move input of this frame: held keys as a full deflection, else the joystick.
    glm::vec2 MoveInput();
    void UpdateMove(const glm::vec2& input);
    void ReadKeyboard();
    void OnEnterGround(float verticalVelocity);
    void ApplyStoredSkin();
    void SpawnSkinChangeEffect();
    /// The burst where the player fell ("vfx/DeathFX"); skipped when that template is missing.
    /// The first death makes it; later deaths move it there and play it again.
    void SpawnDeathEffect();

    // The character's look (animator and graphic). Every call is skipped while the graphic,
    // its model or the model's animator is missing.
    void AnimatorJump();
    void AnimatorChangeState(AnimationState state);
    void AnimatorLanding(bool hard);
    void AnimatorChangeVehicle(bool crouch);
    void AnimatorAction(ActionType type);
    void AnimatorSetTargetMoveSpeed(float speed);
    void GraphicChangeModel(SkinDataPZ& skin);
    void GraphicSetTargetRotation(const glm::quat& rotation);
    void GraphicToggleView(bool isTps);

    static inline engine::Ref<PlayerPZ> instance_;
    engine::Ref<engine::GameObject> deathEffect_;
    bool isCrouching_ = false;
    bool highJumpOn_ = false;
    bool doubleJumpOn_ = false;
    bool highJumpBoost_ = false;
    bool doubleJumpBoost_ = false;
    bool isSpeedUp_ = false;
    bool isActivated_ = false;
    bool isAlive_ = false;
    bool isInvincible_ = false;
    MoveInputPZ moveInput_;
};

}  // namespace parkour
