#pragma once
/// The booster buttons of the play screen with their countdowns, and the declared pick-up
/// points and bars of boosters, vehicles and skins.
///
/// A booster button grants its booster straight to the player when its reward button reports
/// success, shows its in-use look with a countdown for the booster's time, and returns to
/// normal when the time is up. It does not go through the booster manager.

#include <memory>
#include <string>

#include "booster_data/booster_data.h"
#include "data/skin_data.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/template_ref.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "gui/reward_button.h"

namespace parkour {

/// A filled ring and a text counting whole seconds down to 0.
class CountDownGroupPZ : public engine::Component {
public:
    /// Filled image: 1 with the whole time left, 0 at the end; may be empty.
    engine::Ref<engine::ui::Image> progressImage;
    /// Whole seconds left, rounded up; may be empty.
    engine::Ref<engine::ui::Text> timeText;
    /// The running countdown.
    engine::tween::Tween tween;

    /// Counts `time` seconds of game time down, replacing a running countdown: the text shows
    /// the seconds left rounded up (3.2 shows "4" first) and the ring empties with them; at
    /// the end the ring is empty and the text "0". A time of 0 or less ends at once, which is
    /// how an idle button clears its display.
    void CountDown(float time);

private:
    void Show(float fill, float secondsLeft);
};

class BoosterButtonPZ : public engine::Component {
public:
    BoosterButtonPZ();

    /// The booster this button grants.
    std::shared_ptr<BoosterPZ> booster;
    /// The pressable button that reports success; may be empty.
    engine::Ref<RewardButtonPZ> rewardButton;
    /// The background, swapped between `useBG` and `normalBG`; may be empty.
    engine::Ref<engine::ui::Image> bgImage;
    /// The booster's picture (authored only).
    engine::Ref<engine::ui::Image> avatarImage;
    /// The countdown display; without one a press keeps the button in use for good.
    engine::Ref<CountDownGroupPZ> countDown;
    /// Shown while the booster is in use; may be empty.
    engine::Ref<engine::GameObject> useGroup;
    /// Shown while it is not; may be empty.
    engine::Ref<engine::GameObject> unuseGroup;
    /// Background pictures in use and otherwise.
    std::string useBG;
    std::string normalBG;
    /// The booster is in use.
    bool isUse = false;

    /// The reward button's success: boosts the player for the booster's time. Nothing while
    /// in use or without a player.
    void OnClickUse();
    /// The booster's time is up: takes the boost off the player and shows the idle look.
    /// Nothing without a player.
    void ResetBooster();
    /// Shows the in-use or the idle look; an idle button clears its countdown and takes
    /// presses again.
    void ToggleUse(bool inUse);
    /// Shows `inUse` when `changed` is this button's booster (an empty one matches an empty
    /// one). Fits `BoosterManagerPZ::OnUpdateBoosterState`; nothing subscribes it.
    void OnUpdateState(BoosterPZ* changed, bool inUse);

    /// Gives the reward button the booster's price and makes its success press this button.
    void Start() override;
};

/// The avatar, booster and countdown of a running booster's display; no behaviour.
class BoosterCountDownPZ : public engine::Component {
public:
    engine::Ref<engine::ui::Image> avatar;
    std::shared_ptr<BoosterPZ> booster;
    engine::Ref<CountDownGroupPZ> countDown;
};

/// A place in the world where something could be picked up; no behaviour. Its lookups give
/// what it would show.
class GetPointPZ : public engine::Component {
public:
    /// The part of the point that is seen.
    engine::Ref<engine::GameObject> visual;
    /// Where the model of what is offered would hang.
    engine::Ref<engine::Transform> modelParent;

    virtual int GetPrice() const { return 0; }
    virtual std::string GetID() const { return {}; }
    virtual std::string GetName() const { return {}; }
    virtual std::string GetDescription() const { return {}; }
    virtual std::string GetAvatar() const { return {}; }
};

/// A pick-up point of a booster.
class GetBoosterPointPZ : public GetPointPZ {
public:
    std::shared_ptr<BoosterPZ> booster;
};

/// A pick-up point of a vehicle.
class GetVehiclePointPZ : public GetPointPZ {
public:
    std::shared_ptr<VehicleDataPZ> vehicle;
};

/// A pick-up point of a skin.
class GetSkinPointPZ : public GetPointPZ {
public:
    std::shared_ptr<SkinDataPZ> skin;
};

/// An icon that would fly from a pick-up to a bar of the screen; no behaviour.
class GetPointBar : public engine::Component {
public:
    engine::Ref<engine::Transform> destination;
    engine::Ref<engine::ui::Image> icon;
    float jumpPower = 0.f;
    float range = 0.f;
    engine::TemplateRef<engine::GameObject> iconPrefab;
    float duration = 0.f;
    float delay = 0.f;
};

/// A button of a vehicle; no behaviour.
class VehicleButtonPZ : public engine::Component {
public:
    std::shared_ptr<VehicleDataPZ> vehicle;
    engine::Ref<engine::ui::Button> button;
};

}  // namespace parkour
