/*
 * Runs a booster button from press to reset. Start hooks the reward button's success to
 * OnClickUse, which boosts the player, switches to the in-use look and starts both the countdown
 * display and a delayed ResetBooster, which takes the boost off again. The two timers run side by
 * side from the same TimeUse; the display does not end the booster itself.
 */
#include "boosters/booster_button.h"

#include <cmath>

#include "engine/engine.h"
#include "gui/reward_button.h"
#include "player/player.h"

namespace parkour {

// ---- Countdown ---------------------------------------------------------------------------

void CountDownGroupPZ::Show(float fill, float secondsLeft) {
    if (engine::ui::Image* image = progressImage.Get()) image->SetFillAmount(fill);
    if (engine::ui::Text* text = timeText.Get())
        text->text = std::to_string(static_cast<int>(std::ceil(secondsLeft)));
}

void CountDownGroupPZ::CountDown(float time) {
    // Killed before the check, so that a time of 0 also stops a running countdown from writing
    // over the cleared display.
    tween.Kill();
    if (time <= 0.f) {
        // Nothing to count: the end look at once (no tween, so no division by the time).
        Show(0.f, 0.f);
        return;
    }
    Show(1.f, time);
    // With a time of 4 and 3.2 seconds left, the ring is filled to 0.8 and the text shows 4.
    tween = engine::tween::Value(
                time, 0.f, time, [this, time](float left) { Show(left / time, left); }, this)
                .OnComplete([this] { Show(0.f, 0.f); });
}

// ---- Booster button ----------------------------------------------------------------------

BoosterButtonPZ::BoosterButtonPZ() {
    // Invoke in OnClickUse asks for the method by this name, so both strings must stay the same.
    ExposeMethod("ResetBooster", [this] { ResetBooster(); });
}

void BoosterButtonPZ::Start() {
    if (RewardButtonPZ* button = rewardButton.Get()) {
        button->SetPrice(booster ? booster->Price : 0);
        button->OnGetSucess = [this] { OnClickUse(); };
    }
    ToggleUse(false);
}

void BoosterButtonPZ::OnClickUse() {
    if (isUse) return;
    PlayerPZ* player = GetEngine().FindObjectOfType<PlayerPZ>();
    if (!player) return;
    if (booster) booster->Boost(player);
    isUse = true;
    ToggleUse(true);
    if (CountDownGroupPZ* display = countDown.Get()) {
        const float time = booster ? static_cast<float>(booster->TimeUse) : 0.f;
        display->CountDown(time);
        Invoke("ResetBooster", time);
    }
}

void BoosterButtonPZ::ResetBooster() {
    PlayerPZ* player = GetEngine().FindObjectOfType<PlayerPZ>();
    if (!player) return;
    if (booster) booster->RemoveBoost(player);
    isUse = false;
    ToggleUse(false);
}

void BoosterButtonPZ::ToggleUse(bool inUse) {
    isUse = inUse;
    if (engine::GameObject* group = useGroup.Get()) group->SetActive(inUse);
    if (engine::GameObject* group = unuseGroup.Get()) group->SetActive(!inUse);
    if (engine::ui::Image* image = bgImage.Get()) image->sprite = inUse ? useBG : normalBG;
    if (!inUse) {
        if (CountDownGroupPZ* display = countDown.Get()) display->CountDown(0.f);
    }
    if (RewardButtonPZ* button = rewardButton.Get()) button->SetInteractable(!inUse);
}

// Changes isUse and the look only: it neither boosts the player nor schedules a reset.
void BoosterButtonPZ::OnUpdateState(BoosterPZ* changed, bool inUse) {
    if (changed == booster.get()) ToggleUse(inUse);
}

}  // namespace parkour
