#pragma once
/// The play screen with its pause, shop and crouch buttons, and the settings popup it opens.

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "gui/base_gui.h"

namespace parkour {

/// The play screen, created from "gui/PlayGUIPZ" when a world has loaded. On its first frame
/// it shows a banner and asks for an interstitial; its pause button opens the settings popup
/// and its shop button the skin screen (each with an interstitial), its crouch button makes
/// the player crouch or stand.
class PlayGUIPZ : public WLExtension::BaseGUI {
public:
    /// The settings popup's resource (created as authored, without `Open`).
    static constexpr const char* kSettingsPath = "gui/SettingGUIPZ";
    /// The skin screen's resource (created and opened).
    static constexpr const char* kSkinsPath = "gui/SkinGUIPZ";

    engine::Ref<engine::ui::Button> pauseButton;
    engine::Ref<engine::ui::Button> shopButton;
    engine::Ref<engine::ui::Button> crouchButton;
    /// Not used.
    engine::Ref<engine::ui::Button> toggleAlphaButton;
    /// Not used.
    engine::Ref<engine::ui::Button> toggleViewButton;
    /// Not used.
    engine::Ref<engine::GameObject> flyGroup;
    /// Not used.
    engine::Ref<engine::GameObject> normalGroup;
    /// Not used.
    engine::Ref<engine::GameObject> cameraTutorial;
    /// Not used.
    bool isShowing = false;
    /// Not used.
    bool isUseRotateCameraTemp = false;

    void Start() override;

private:
    void OpenSettings();
    void OpenShop();
    void Crouch();
    void AskForInterstitial();
};

/// The settings popup: its close buttons destroy it, the restart button ends the run and the
/// camera button switches between the third- and first-person views. Each popup assumes the
/// third-person view at first, so its first camera press selects the first-person view.
class SettingGUIPZ : public WLExtension::BasePopupGUI {
public:
    engine::Ref<engine::ui::Button> restartGameButton;
    engine::Ref<engine::ui::Button> cameraButton;
    /// The view the popup takes as showing: true for third person.
    bool isTPS = true;

    /// Wires the close, restart and camera buttons.
    void SetUp() override;
    /// Activates the popup.
    void Open() override;
    /// Deactivates the popup.
    void Close() override;

    /// Ends the run, when there is a gameplay manager.
    void RestartGame();
    /// Flips `isTPS` and applies it to the player, when there is one.
    void ToggleCamera();
};

}  // namespace parkour
