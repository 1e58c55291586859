#pragma once
/// Countdown offers: the revive offer shown after a death, and the skip offer kept for later.

#include <string>

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "gui/base_gui.h"

namespace parkour {

/// An offer with a countdown: accepting it runs `Accept`, declining it or letting the
/// countdown run out restarts the game. Only the first of these counts, so the game is
/// revived or restarted once. Set up by `Open` only.
class SaveGameGUIPZ : public WLExtension::BasePauseGUI {
public:
    engine::Ref<engine::ui::Button> acceptButton;
    engine::Ref<engine::ui::Button> noThanksButton;
    /// Filled from 0 to 1 during the countdown.
    engine::Ref<engine::ui::Image> progressImage;
    /// Length of the countdown, seconds of game time.
    float timeWait = 5.f;
    /// The running countdown.
    engine::tween::Tween progressTween;

    /// The advertisement placement of the offer; not read.
    virtual std::string AdsPlacement() const = 0;
    /// What accepting the offer does.
    virtual void Accept() = 0;

    /// Set up by `Open` only, so the buttons are wired once and the countdown runs once.
    void Awake() override {}
    /// Shows the offer, closes every other popup of the run, wires its buttons and starts
    /// the countdown.
    void Open() override;

    /// Stops the countdown, then accepts.
    void OnClickReviveButton();
    /// Stops the countdown, then declines.
    void OnClickNoThanksButton();
    /// Declines: the game restarts from the start scene.
    void Deny();

protected:
    SaveGameGUIPZ() = default;
    /// Hides the offer and makes it ready to be opened again for a new countdown.
    void HideForNextTime();

private:
    /// True once the offer was accepted or declined (by a button or the countdown).
    bool TakeDecision();

    bool opened_ = false;
    bool decided_ = false;
    bool wired_ = false;
};

/// The revive offer, created from "gui/ReviveGUIPZ" a second after the player died: reviving
/// is free and puts the player back at the last checkpoint.
class ReviveGUIPZ : public SaveGameGUIPZ {
public:
    std::string AdsPlacement() const override { return "Revive_Ad"; }
    /// Revives the player, when there is one, and hides the offer until the next death.
    void Accept() override;
    /// Shown at every death: kept rather than made again each time.
    bool KeptWhenHidden() const override { return true; }
};

/// A skip offer; accepting it does nothing.
class SkipGUIPZ : public SaveGameGUIPZ {
public:
    std::string AdsPlacement() const override { return {}; }
    void Accept() override {}
};

}  // namespace parkour
