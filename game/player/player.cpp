/*
 * Turns input into motion, facing and animation for the player, and carries it from creation
 * through death to revival. Update reads the move vector, gives the motor a velocity, steps the
 * motor and then the camera pivot, and reads the keys last. Two separate flags steer it:
 * activation gates input and movement, life gates dying and attacking. Jump raises the jump count
 * and the motor's ground event resets it. Motor, camera pivot and graphic are optional, and a
 * player lacking one still runs the rest.
 */
#include "player/player.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "audio/audio_manager.h"
#include "camera/rotator.h"
#include "camera/virtual_camera.h"
#include "controls/touch_panel.h"
#include "data/skin_data.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "foundation/resources.h"
#include "foundation/stored_settings.h"
#include "gui/screen_loader.h"
#include "items/items.h"
#include "player/simple_character_controller.h"
#include "rooms/checkpoint.h"
#include "rooms/player_body.h"

namespace parkour {
namespace {

constexpr float kMinLength = 0.00001f;

// Drops the height before normalizing, so (3, 5, 4) becomes (0.6, 0, 0.8). A vector pointing
// straight up or down has no horizontal part and gives zero instead of a division by zero.
glm::vec3 FlatNormalized(glm::vec3 v) {
    v.y = 0.f;
    const float length = glm::length(v);
    return length > kMinLength ? v / length : glm::vec3(0.f);
}

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > kMinLength ? v / length : glm::vec3(0.f);
}

/// The rotation that faces along `direction` (horizontal, non-zero): +Z is forward.
glm::quat YawToward(const glm::vec3& direction) {
    // The x-before-z order makes +Z yaw 0 and +X yaw 90 degrees; the length of the direction does
    // not matter.
    return glm::angleAxis(std::atan2(direction.x, direction.z), glm::vec3(0.f, 1.f, 0.f));
}

void PlaySfx(const PlayerSoundConfigPZ::ClipPtr& clip) {
    if (auto* audio = WLExtension::AudioManager::Ins()) audio->PlaySFX(clip);
}

}  // namespace

void PlayerPZ::Awake() {
    instance_ = this;
    // The rooms tell the player's colliders by this tag (they sit below the player).
    GetGameObject().SetTag(kPlayerTag);
    // Subscribed whatever the activation state; OnLookInput drops drags while the player is not
    // activated.
    UITouchPanelPZ::OnChangeInput.Add(*this, [this](glm::vec2 delta) { OnLookInput(delta); });
}

void PlayerPZ::Start() {
    // Alive does not mean activated: Update does nothing until activation is set. ActiveIfAlive
    // has no effect before this point.
    isAlive_ = true;
    if (SimpleCharacterController* motor = mover.Get()) {
        motor->OnEnterGround.Add(
            *this, [this](const engine::RaycastHit&, float velocity) { OnEnterGround(velocity); });
    }
    if (auto* cameras = VirtualCameraControllerPZ::Ins())
        cameras->SetCameraFollow(&GetTransform(), false);
    ApplyStoredSkin();
}

// The first asset whose ID matches wins; an unknown ID leaves the current model on.
void PlayerPZ::ApplyStoredSkin() {
    const engine::SettingsStore* settings = WLExtension::StoredSettings(&GetEngine());
    const std::string id = settings ? settings->GetString("skin") : std::string();
    if (id.empty()) return;
    for (const auto& skin : WLExtension::LoadAllAssets<SkinDataPZ>(GetEngine(), "datas/skins")) {
        if (skin && skin->ID == id) {
            ChangeSkin(skin.get());
            return;
        }
    }
}

// ---- Per frame -------------------------------------------------------------------------

void PlayerPZ::Update() {
    // This skips the motor step as well, so a deactivated player is not moved from here, and its
    // animator keeps the last target speed it was given.
    if (!isActivated_) return;
    UpdateMove(MoveInput());
    if (SimpleCharacterController* motor = mover.Get()) motor->UpdateMovement();
    if (RotatorPZ* pivot = rotator.Get()) pivot->UpdateRotation();
    AnimatorSetTargetMoveSpeed(moveMagnitude);
    if (moveMagnitude > 0.f) {
        // A listener may destroy the player, so the reference is tested before members are touched
        // again.
        const engine::Ref<PlayerPZ> self(this);
        OnMove.Invoke();
        if (!self) return;
    }
    ReadKeyboard();
}

glm::vec2 PlayerPZ::MoveInput() {
    return moveInput_.Read(GetEngine().Get<engine::input::Input>(), engine::ui::Joystick::input);
}

// With the camera facing +Z and a speed of 6, an input of (0, 0.3) gives direction (0, 0, 1),
// velocity (0, 0, 6) and a moveMagnitude of 6.
void PlayerPZ::UpdateMove(const glm::vec2& input) {
    const engine::Transform* camera = _mcamera.Get();
    const glm::vec3 forward = camera ? FlatNormalized(camera->Forward()) : glm::vec3(0, 0, 1);
    const glm::vec3 right = camera ? FlatNormalized(camera->Right()) : glm::vec3(1, 0, 0);
    // Only the direction counts: any deflection of the stick runs at full speed.
    const glm::vec3 direction = NormalizedOrZero(forward * input.y + right * input.x);
    const glm::vec3 velocity = direction * targetMoveSpeed();
    moveMagnitude = glm::length(velocity);

    const glm::vec3 flat(velocity.x, 0.f, velocity.z);
    // The second test covers a speed of zero, as without configs: YawToward would read a zero
    // vector as yaw 0 and swing the player toward +Z.
    if (glm::length(input) >= kMinLength && glm::length(flat) >= kMinLength) {
        const glm::quat target = YawToward(flat);
        GraphicSetTargetRotation(target);
        // A frame of 0.02 s covers 0.2 of the remaining turn. The cap matters for frames longer
        // than 0.1 s, which would otherwise turn past the target.
        const float t = std::min(1.f, GetTime().deltaTime * kTurnRate);
        engine::Transform& self = GetTransform();
        self.SetRotation(glm::slerp(self.Rotation(), target, t));
    }
    // Sent for zero velocity too, which is how letting go of the stick reaches the motor.
    if (SimpleCharacterController* motor = mover.Get()) motor->UpdateMoveVelocity(velocity);
}

void PlayerPZ::ReadKeyboard() {
    using engine::input::Key;
    const auto* input = GetEngine().Get<engine::input::Input>();
    if (!input) return;
    // Keys are read after the motor step, so a jump asked for here is first stepped in the next
    // Update.
    if (input->GetKeyDown(Key::Space)) Jump();
    if (input->GetKeyDown(Key::C) || input->GetKeyDown(Key::LeftControl)) ToggleCrouch();
}

void PlayerPZ::OnLookInput(const glm::vec2& delta) {
    if (!isActivated_ || glm::length(delta) < kMinLength) return;
    if (RotatorPZ* pivot = rotator.Get()) pivot->UpdateInput(delta);
}

// ---- Movement rules --------------------------------------------------------------------

float PlayerPZ::JumpForce() const {
    if (!configs) return 0.f;
    return HighJumpOn() ? configs->HighJumpForce : configs->JumpForce;
}

// CrouchSpeedPercent is a plain factor: a base speed of 6 with 0.5 gives 3. It scales the boosted
// speed as well.
float PlayerPZ::targetMoveSpeed() const {
    if (!configs) return 0.f;
    const float speed =
        isSpeedUp_ && speedUpMoveSpeed > 0.f ? speedUpMoveSpeed : configs->BaseMoveSpeed;
    return speed * (isCrouching_ ? configs->CrouchSpeedPercent : 1.f);
}

bool PlayerPZ::IsGrounded() const {
    const SimpleCharacterController* motor = mover.Get();
    return motor && motor->isGrounded();
}

void PlayerPZ::Jump() {
    if (!isActivated_) return;
    const float now = static_cast<float>(GetTime().time);
    const float elapsed = now - lastTime;
    lastTime = now;  // every tap that gets here counts, also one refused below
    // Taps at 10.0 s and 10.3 s: the first comes long after the initial lastTime and is a normal
    // jump, the second finds 0.3 s elapsed and countJump 1 and is a high one. A third at 10.5 s
    // finds countJump 2 and clears the flag. Landing does not reset lastTime, so a quick tap just
    // after it can be high too.
    if (elapsed <= kHighJumpTapSeconds && countJump <= 1) {
        highJumpOn_ = true;
        doubleJumpOn_ = true;
    } else {
        highJumpOn_ = false;
    }
    // Read after the flags are set, because JumpForce chooses by them.
    const float force = JumpForce();
    SimpleCharacterController* motor = mover.Get();
    // On the ground the count is not consulted. A player who walked off a ledge has countJump 0
    // and so may still jump twice in the air.
    if (!motor || (!motor->isGrounded() && countJump >= maxJumpCount())) return;
    motor->Jump(force);
    AnimatorJump();
    AnimatorChangeState(AnimationState::Falling);
    OnJump.Invoke();
    // Counted after the event, so an OnJump listener reading countJump sees 0 during the first
    // jump.
    ++countJump;
}

void PlayerPZ::OnEnterGround(float verticalVelocity) {
    lastTimeInGround = static_cast<float>(GetTime().time);
    countJump = 0;
    highJumpOn_ = false;
    doubleJumpOn_ = false;
    // Falling speeds are compared as negative numbers: with a threshold of -12, an impact at -15
    // is hard and one at -8 is normal. Without configs a landing is normal.
    AnimatorLanding(configs && verticalVelocity < configs->HardLandingVelocity);
    if (!isCrouching_) AnimatorChangeState(AnimationState::Locomotion);
    OnLanded.Invoke(verticalVelocity);
}

void PlayerPZ::ToggleCrouch() {
    SetCrouch(!isCrouching_);
}

// The running speed needs no update here, since targetMoveSpeed reads the flag when UpdateMove
// asks for it.
void PlayerPZ::SetCrouch(bool crouch) {
    isCrouching_ = crouch;
    if (SimpleCharacterController* motor = mover.Get()) motor->SetCrouch(crouch);
    AnimatorChangeVehicle(crouch);
}

// ---- Placement, life -------------------------------------------------------------------

void PlayerPZ::SetPosition(engine::Transform* point, bool refocus) {
    if (!point) return;
    GetTransform().SetPositionAndRotation(point->Position(), point->Rotation());
    if (SimpleCharacterController* motor = mover.Get()) motor->ResetVelocity();
    // Done after the placement, so the camera turns to the new facing and not the old one.
    if (RotatorPZ* pivot = rotator.Get(); pivot && refocus) pivot->Refocus(false);
}

void PlayerPZ::Look(engine::Transform* target) {
    if (!target) return;
    const glm::vec3 direction = FlatNormalized(target->Position() - GetTransform().Position());
    // Standing on the target gives no direction to face: the player keeps its facing.
    if (glm::length(direction) > 0.f) GetTransform().SetRotation(YawToward(direction));
    if (RotatorPZ* pivot = rotator.Get()) pivot->Refocus(false);
}

void PlayerPZ::Die(bool canRevive, bool /*mustDie*/) {
    if (!isAlive_) return;
    // Both flags fall before the events are raised, so listeners see a dead player and a Die
    // called from one of them returns at once.
    isActivated_ = false;
    isAlive_ = false;
    if (SimpleCharacterController* motor = mover.Get()) motor->Deactive();
    AnimatorChangeState(AnimationState::Dead);
    // Listeners of either event may destroy the player, hence a test after each.
    engine::Ref<PlayerPZ> self(this);
    OnDead.Invoke();
    if (!self) return;
    OnDie.Invoke(canRevive);
    if (!self) return;
    if (soundConfigs && soundConfigs->deadSound) PlaySfx(soundConfigs->deadSound);
    SpawnDeathEffect();
    // The routine takes the engine as a parameter and captures nothing: captures would live in the
    // temporary lambda, which is gone once this statement ends. It does not touch the player, so
    // it can outlast it.
    GetEngine().StartRoutine([](engine::Engine& engine) -> engine::Routine {
        co_await engine::WaitForSecondsRealtime{1.f};
        WLExtension::OpenScreen(engine, "gui/ReviveGUIPZ");
    }(GetEngine()));
}

void PlayerPZ::Revive() {
    // The capsule is still off, so it is put there without sweeping.
    GetTransform().SetPosition(CheckPointPZ::LastCheckpointPosition);
    isActivated_ = true;
    isAlive_ = true;
    if (SimpleCharacterController* motor = mover.Get()) motor->Active();
    AnimatorChangeState(AnimationState::Locomotion);
    // Raised last, so listeners find the player already placed, alive and active.
    OnRevive.Invoke();
}

void PlayerPZ::ActiveIfAlive() {
    if (isAlive_) isActivated_ = true;
}

void PlayerPZ::Deactive() {
    isActivated_ = false;
}

// ---- Skins, view, items, actions -------------------------------------------------------

void PlayerPZ::ChangeSkin(SkinDataPZ* newModel) {
    if (!newModel) return;
    // Stored before the model is checked, so a skin without a model is still remembered.
    if (engine::SettingsStore* settings = WLExtension::StoredSettings(&GetEngine())) {
        settings->SetString("skin", newModel->ID);
        settings->Save();
    }
    if (!newModel->ModelPrefab) return;
    PlaySfx(soundConfigs ? soundConfigs->Collect : nullptr);
    SpawnSkinChangeEffect();
    GraphicChangeModel(*newModel);
    // Sent after the model change, so that it reaches the new model's animator.
    AnimatorChangeState(AnimationState::Locomotion);
}

void PlayerPZ::SpawnSkinChangeEffect() {
    auto* resources = GetEngine().Get<engine::Resources>();
    if (!resources) return;
    const auto effect = resources->LoadTemplate("vfx/SkinChangeFX");
    // No reference is kept, so each skin change makes a new effect object.
    if (effect) resources->Instantiate(*effect, GetTransform().Position(), glm::quat(1, 0, 0, 0));
}

void PlayerPZ::SpawnDeathEffect() {
    // Playing the kept burst again (its particle systems restart when it is switched back on)
    // makes dying allocate nothing after the first time.
    if (engine::GameObject* kept = deathEffect_.Get()) {
        kept->GetTransform().SetPosition(GetTransform().Position());
        kept->SetActive(false);
        kept->SetActive(true);
        return;
    }
    auto* resources = GetEngine().Get<engine::Resources>();
    if (!resources) return;
    const auto effect = resources->LoadTemplate("vfx/DeathFX");
    // With the template missing deathEffect_ stays empty, and the next death tries to load it
    // again.
    if (effect)
        deathEffect_ =
            resources->Instantiate(*effect, GetTransform().Position(), glm::quat(1, 0, 0, 0));
}

void PlayerPZ::ToggleView(bool isTps) {
    isTPS = isTps;
    GraphicToggleView(isTps);
}

void PlayerPZ::ToggleShield(bool active) {
    if (engine::GameObject* object = shield.Get()) object->SetActive(active);
}

void PlayerPZ::PickUp(ItemPZ* item, engine::Transform* target,
                      const std::function<void()>& finish) {
    if (!item || !target) return;
    item->BeHold(target);
    if (finish) finish();
}

void PlayerPZ::Collect(ItemPZ* item) {
    if (!item || !item->Data) return;
    item->Data->Collect(1);
    item->Recycle();
    PlaySfx(soundConfigs ? soundConfigs->Collect : nullptr);
}

void PlayerPZ::Action(ActionType type, engine::Transform* target,
                      const std::function<void()>& callback, const std::function<void()>& finish) {
    // Item is the case that passes on finish, Click and Open use callback, and Attack calls
    // neither.
    switch (type) {
        case ActionType::Attack:
            if (target) {
                if (auto* boss = target->GetGameObject().GetComponent<AttackTargetPZ>())
                    Attack(boss);
            }
            return;
        case ActionType::Item:
            if (target) {
                if (auto* item = target->GetGameObject().GetComponent<ItemPZ>())
                    PickUp(item, target, finish);
            }
            return;
        case ActionType::Click:
        case ActionType::Open:
            if (callback) callback();
            return;
    }
}

void PlayerPZ::Attack(AttackTargetPZ* boss) {
    // Life is tested, not activation, so a living player who takes no input can still attack.
    if (!boss || !isAlive_) return;
    AnimatorAction(ActionType::Attack);
    // The damage is dealt in the same call as the animation starts, without waiting for the swing.
    boss->TakeDamage();
}

// Changes the animation state alone; the motor is not told about the climb.
void PlayerPZ::StartClimb() {
    AnimatorChangeState(AnimationState::ClimbLadder);
}

void PlayerPZ::EndClimb() {
    AnimatorChangeState(AnimationState::Locomotion);
}

}  // namespace parkour
