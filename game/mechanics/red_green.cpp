/*
 * Runs a repeating game of safe and watching phases and shoots a player caught moving. A routine
 * started once owns the timing and raises or clears `isCheckingKill`; the per-frame update only
 * reads that flag and tests the player whom the play area's enter and exit events keep in
 * `killablePlayer`. An attack sets `isAttacked`, which blocks further shots until the routine
 * clears it at the end of the watch. The shooters and their bullets are display only, since the
 * player's death is called directly.
 */
#include "mechanics/red_green.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "audio/audio_manager.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "player/player.h"
#include "player/simple_character_controller.h"

namespace parkour {

namespace {

/// The unit direction from `from` to `to`; zero when they coincide.
glm::vec3 DirectionTo(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 offset = to - from;
    const float length = glm::length(offset);
    // Points closer than a millionth of a unit count as the same, which avoids a division by zero
    // and the NaN velocity or rotation it would give.
    return length > 1e-6f ? offset / length : glm::vec3(0.f);
}

/// A rotation whose forward axis (+z) points along `direction`; identity for none.
glm::quat LookAlong(const glm::vec3& direction) {
    if (glm::length(direction) < 1e-6f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    // A look rotation needs an up vector that is not parallel to the direction. For a shot
    // straight up, (0, 1, 0), the usual up would be parallel, so +z takes its place.
    const glm::vec3 up = std::abs(direction.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::quatLookAtLH(direction, up);
}

void PlaySfx(const std::shared_ptr<engine::audio::AudioClip>& clip) {
    if (!clip) return;
    if (WLExtension::AudioManager* audio = WLExtension::AudioManager::Ins()) audio->PlaySFX(clip);
}

}  // namespace

void ProgressBarPZ::Fill(float time) {
    if (engine::ui::Image* image = bar.Get()) image->SetFillAmount(time);
}

// The target gives only the direction, so the bullet does not stop there. At speed 20 and 2
// seconds of life, an unhindered bullet covers about 40 units whether the target was 5 or 30 away.
// The recycle timer starts even when there is no rigidbody to move.
void BasicBulletPZ::Move(const glm::vec3& target) {
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->velocity = DirectionTo(GetTransform().Position(), target) * speed;
    StartRoutine(IERecycleAfterShot());
}

engine::Routine BasicBulletPZ::IERecycleAfterShot() {
    co_await engine::WaitForSeconds{timeRecyle};
    Recycle();
}

void ShooterModelPZ::Awake() {
    if (CharacterModelPZ* shooter = model.Get())
        initialRotation_ = shooter->GetTransform().Rotation();
}

void ShooterModelPZ::Shoot(const glm::vec3& pos, const std::function<void()>& finish) {
    engine::Transform* muzzle = shootPoint.Get();
    // Leaving here also skips `finish`, so a caller must not count on it being called.
    if (!muzzle || !bulletPrefab) return;
    const glm::vec3 direction = DirectionTo(muzzle->Position(), pos);
    if (CharacterModelPZ* shooter = model.Get())
        shooter->GetTransform().SetRotation(LookAlong(direction));
    // `Move` works out its own direction from where the bullet stands, so the rotation passed here
    // affects its look, not its path.
    if (BasicBulletPZ* bullet =
            engine::Instantiate(bulletPrefab, muzzle->Position(), LookAlong(direction)))
        bullet->Move(pos);
    PlaySfx(shootSound);
    // Called as soon as the shot is fired, not when the bullet arrives.
    if (finish) finish();
}

ShowWhilePlayerInAreaPZ::ShowWhilePlayerInAreaPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void ShowWhilePlayerInAreaPZ::Start() {
    // `shown_` starts out true so that this first call passes the no-change test and really hides
    // the target.
    Show(false);
}

void ShowWhilePlayerInAreaPZ::Update() {
    const PlayerTriggerAreaPZ* zone = area.Get();
    Show(zone && zone->stayingPlayer());
}

void ShowWhilePlayerInAreaPZ::Show(bool shown) {
    // Update calls this every frame; the object is touched only when the state flips.
    if (shown == shown_) return;
    shown_ = shown;
    if (engine::GameObject* object = target.Get()) object->SetActive(shown);
}

RedGreenGamePZ::RedGreenGamePZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void RedGreenGamePZ::Start() {
    if (PlayerTriggerAreaPZ* area = playArea.Get()) {
        area->OnTriggerPlayerEnter.Add(
            *this, [this](PlayerPZ& player) { killablePlayer = engine::Ref<PlayerPZ>(&player); });
        area->OnTriggerPlayerExit.Add(*this, [this](PlayerPZ& player) {
            // Only the tracked player's own exit clears the reference; another player leaving
            // changes nothing.
            if (killablePlayer == &player) killablePlayer = engine::Ref<PlayerPZ>();
        });
    }
    // The kill area is authored and heard, but entering or leaving it changes nothing.
    if (PlayerTriggerAreaPZ* area = killArea.Get()) {
        area->OnTriggerPlayerEnter.Add(*this, [](PlayerPZ&) {});
        area->OnTriggerPlayerExit.Add(*this, [](PlayerPZ&) {});
    }
    FillBar(0.f);
    StartRoutine(IECycle());
}

// With `timeWait` 3 and `readyTime` 1, one round is 2 seconds safe, 1 second safe with the ready
// sign, then 3 seconds of watching. The doll and the signs may be unset; the timing runs the same
// without them.
engine::Routine RedGreenGamePZ::IECycle() {
    while (true) {
        isCheckingKill = false;
        if (TogglerGroupPZ* doll = dollToggler.Get()) doll->Close({});
        ShowWarning(false);
        const float lead = ReadyLead();
        if (lead <= 0.f) {
            co_await engine::WaitForSeconds{timeWait};
        } else {
            // The safe phase ends when it would without the warning: the second wait runs
            // to the phase's own end, not a fresh second from whenever the first resumed.
            const double safeEnd = GetTime().time + std::max(0.f, timeWait);
            co_await engine::WaitForSeconds{timeWait - lead};
            ShowReady(true);
            const PlayerTriggerAreaPZ* near = killArea.Get();
            // The ready sign shows regardless of where the player is; only the sound depends on
            // someone being in the kill area at this moment.
            if (near && near->stayingPlayer()) PlaySfx(readySound);
            // If the first wait resumes late, at 2.02 seconds instead of 2, the rest is 0.98, so
            // the lateness does not add up.
            const auto rest = static_cast<float>(safeEnd - GetTime().time);
            co_await engine::WaitForSeconds{rest};
            ShowReady(false);
        }

        // Checking starts as the doll begins to turn, not when it has turned.
        isCheckingKill = true;
        if (TogglerGroupPZ* doll = dollToggler.Get()) doll->Open();
        ShowWarning(true);
        FillBar(1.f);
        co_await engine::WaitForSeconds{timeWait};

        FillBar(0.f);
        isCheckingKill = false;
        // Cleared once per round; without this, the first attack would be the last of the game.
        isAttacked = false;
    }
}

void RedGreenGamePZ::Update() {
    PlayerPZ* player = killablePlayer.Get();
    // The attacked test stops a player who is still moving from being shot again on each later
    // frame of the same watch.
    if (!isCheckingKill || !player || isAttacked) return;
    const SimpleCharacterController* motor = player->Mover();
    if (motor && motor->isMoving()) Attack(*player);
}

void RedGreenGamePZ::Attack(PlayerPZ& player) {
    isAttacked = true;
    // Copied before the shots and the death, so all shooters aim at the spot where the player was
    // caught.
    const glm::vec3 target = player.GetTransform().Position();
    for (const engine::Ref<ShooterModelPZ>& shooter : shooters)
        if (shooter) shooter->Shoot(target);
    // The bullets only show the shot; the kill does not wait for them.
    player.Die(false, false);
}

void RedGreenGamePZ::FillBar(float amount) {
    if (ProgressBarPZ* progress = bar.Get()) progress->Fill(amount);
}

void RedGreenGamePZ::ShowWarning(bool shown) {
    if (engine::GameObject* sign = warning.Get()) sign->SetActive(shown);
}

void RedGreenGamePZ::ShowReady(bool shown) {
    if (engine::GameObject* sign = readyWarning.Get()) sign->SetActive(shown);
}

float RedGreenGamePZ::ReadyLead() const {
    // Written as negated comparisons so that a NaN setting also gives no warning.
    if (!(readyTime > 0.f) || !(timeWait > 0.f)) return 0.f;
    // A `readyTime` of 5 with a `timeWait` of 3 gives 3: the first wait is then zero and the sign
    // covers the whole safe phase.
    return std::min(readyTime, timeWait);
}

}  // namespace parkour
