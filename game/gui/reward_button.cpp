/*
 * Turns a click on the object's button into a call of the owner's `OnGetSucess`, then disables the
 * button. `Awake` hooks the click, and price changes reach the label and groups through `Refresh`.
 * The price decides the look, not whether a press grants the reward.
 */
#include "gui/reward_button.h"

#include "engine/log.h"

namespace parkour {

void RewardButtonPZ::Awake() {
    button = GetComponent<engine::ui::Button>();
    if (engine::ui::Button* found = button.Get()) {
        found->onClick.Add(*this, [this] { OnClick(); });
    }
}

void RewardButtonPZ::SetPrice(int newPrice) {
    price = newPrice;
    Refresh();
}

bool RewardButtonPZ::Interactable() const {
    const engine::ui::Button* found = button.Get();
    return found && found->interactable;
}

void RewardButtonPZ::SetInteractable(bool interactable) {
    // Before `Awake` has found the button this has no effect, and the setting is not remembered.
    if (engine::ui::Button* found = button.Get()) found->interactable = interactable;
}

void RewardButtonPZ::Refresh() {
    if (engine::ui::Text* text = priceText.Get()) text->text = std::to_string(price);
    canBuy = true;
    if (engine::GameObject* group = freeGroup.Get()) group->SetActive(price <= 0);
    if (engine::GameObject* group = buyGroup.Get()) group->SetActive(price > 0);
    if (engine::GameObject* group = adsGroup.Get()) group->SetActive(false);
}

void RewardButtonPZ::OnClick() {
    if (price > 0 && !canBuy) engine::Log::Message("Show Ad (mock) → then call Get()");
    // Becomes empty if the reward destroys this component, so no member is touched afterwards.
    const engine::Ref<RewardButtonPZ> self(this);
    // Copied first: the reward may assign a new action, or destroy this button's screen.
    if (const std::function<void()> reward = OnGetSucess) reward();
    if (self) SetInteractable(false);
}

}  // namespace parkour
