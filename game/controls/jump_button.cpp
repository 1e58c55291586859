/*
 * Joins the jump button to the player: a click asks the player to jump, and the player's own
 * events come back to update the count and start the refill. The gauge therefore reacts to jumps
 * the player reports, not to clicks, so a jump from another source starts it too.
 */
#include "controls/jump_button.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "player/player.h"

namespace parkour {

void JumpUIPZ::Start() {
    if (auto* button = GetComponent<engine::ui::Button>())
        button->onClick.Add(*this, [this] { Jump(); });
    // The ids are kept because these events are static and outlive the button; OnDestroy uses them
    // to unhook.
    countListener_ = PlayerPZ::OnUpdateJumpCount.Add(*this, [this](int count) {
        currentJumpCount = count;
        UpdateText();
    });
    jumpListener_ = PlayerPZ::OnJump.Add(*this, [this] { OnPlayerJump(); });
    if (engine::ui::Image* gauge = reloadImage.Get()) gauge->SetFillAmount(1.f);
    UpdateText();
}

void JumpUIPZ::OnDestroy() {
    PlayerPZ::OnUpdateJumpCount.Remove(countListener_);
    PlayerPZ::OnJump.Remove(jumpListener_);
}

void JumpUIPZ::Jump() {
    // The player is looked up at each click, so none is held between clicks.
    if (PlayerPZ* player = GetEngine().FindObjectOfType<PlayerPZ>()) player->Jump();
}

void JumpUIPZ::UpdateText() {
    if (engine::ui::Text* label = jumpText.Get()) label->text = std::to_string(currentJumpCount);
}

void JumpUIPZ::OnPlayerJump() {
    // A jump during a refill neither restarts nor lengthens it.
    if (isReloading || !IsActiveAndEnabled()) return;
    refill_ = StartRoutine(Refill());
}

engine::Routine JumpUIPZ::Refill() {
    isReloading = true;
    // With `reloadTime` 2 and frames of 0.5 s the gauge shows 0.25, 0.5, 0.75, 1. A `reloadTime`
    // of 0 skips the loop and its division.
    for (float timer = 0.f; timer < reloadTime;) {
        timer += GetTime().deltaTime;
        if (engine::ui::Image* gauge = reloadImage.Get()) gauge->SetFillAmount(timer / reloadTime);
        co_await engine::NextFrame{};
    }
    // Uneven frames can carry the last fraction past 1, so the full gauge is set exactly.
    if (engine::ui::Image* gauge = reloadImage.Get()) gauge->SetFillAmount(1.f);
    isReloading = false;
    // Changes only the number shown here; the player is not called.
    currentJumpCount = maxJumpCount;
    UpdateText();
}

void JumpUIPZ::OnDisable() {
    // Switching the button off stops its refill: it must not stay "refilling" for good, or
    // no jump would ever start one again.
    if (!isReloading) return;
    isReloading = false;
    if (engine::ui::Image* gauge = reloadImage.Get()) gauge->SetFillAmount(1.f);
}

}  // namespace parkour
