#pragma once
/// The button that grants a reward (a skin from the shop, a booster), and the coin buy
/// button kept for later features.

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace parkour {

/// Grants its reward when pressed, through `OnGetSucess`, and then stops taking presses. It
/// shows its free look for a price of 0 or less and its buy look above; no advertisement is
/// shown for it.
class RewardButtonPZ : public engine::Component {
public:
    /// The price shown.
    int price = 0;
    /// Shown for a reward behind an advertisement; always hidden here.
    engine::Ref<engine::GameObject> adsGroup;
    /// Shown while the price is above 0.
    engine::Ref<engine::GameObject> buyGroup;
    /// Shown while the price is 0 or less.
    engine::Ref<engine::GameObject> freeGroup;
    /// Shows the price in decimal digits.
    engine::Ref<engine::ui::Text> priceText;
    /// The button on the same object, found at creation.
    engine::Ref<engine::ui::Button> button;
    /// True once the look has been refreshed.
    bool canBuy = false;
    /// What a press grants; the owner assigns it (an assignment replaces the earlier one).
    std::function<void()> OnGetSucess;
    /// Names the reward for its owner; not read here.
    std::string ID;

    /// Stores the price and refreshes the look.
    void SetPrice(int newPrice);
    /// Whether the button takes presses; false without a button.
    bool Interactable() const;
    /// Sets whether the button takes presses; nothing without a button.
    void SetInteractable(bool interactable);
    /// Grants the reward and stops taking presses.
    void OnClick();
    /// Shows the price and the group that fits it.
    void Refresh();

    /// Takes the button on this object and makes its click grant the reward.
    void Awake() override;
    void Start() override { Refresh(); }
};

/// A button that would buy an item for coins; nothing in the game spends coins, so it only
/// holds its price.
class BuyButtonPZ : public engine::Component {
public:
    /// Shows the price.
    engine::Ref<engine::ui::Text> priceText;
    /// The price in coins.
    int price = 0;
    /// Would be raised by a purchase; never raised.
    engine::Event<> OnBuy;

    /// Keeps the price; the label is not changed.
    void SetPrice(int newPrice) { price = newPrice; }
};

}  // namespace parkour
