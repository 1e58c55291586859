#pragma once
/// The game's screens that are declared for content: the play screen (created when a world
/// has loaded) and the screens kept for later features, which do nothing beyond their base.

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "gui/base_gui.h"

namespace parkour {

/// The play screen, created from "gui/PlayGUIPZ" when a world has loaded. Its buttons are
/// authored here; the screen does not act on them yet.
class PlayGUIPZ : public WLExtension::BaseGUI {
public:
    /// The pause button.
    engine::Ref<engine::ui::Button> pauseButton;
    /// The shop button.
    engine::Ref<engine::ui::Button> shopButton;
    /// The crouch button.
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
};

/// The coin counter screen; shows nothing of its own.
class CurrencyGUIPZ : public WLExtension::BaseGUI {};
/// A flash over the view; shows nothing of its own.
class FlashGUIPZ : public WLExtension::BaseGUI {};
/// The world-change screen; shows nothing of its own.
class LoadWorldGUIPZ : public WLExtension::BaseGUI {};
/// The camera view choice; shows nothing of its own.
class SelectViewGUIPZ : public WLExtension::BaseGUI {};
/// The title screen; shows nothing of its own.
class StartGUIPZ : public WLExtension::BaseGUI {};

/// Camera settings; a pause popup with nothing of its own.
class CameraSettingGUIPZ : public WLExtension::BasePauseGUI {};
/// The end-of-game screen; a pause popup with nothing of its own.
class CompleteGameGUIPZ : public WLExtension::BasePauseGUI {};
/// The gift offer; a pause popup with nothing of its own.
class GiftGUIPZ : public WLExtension::BasePauseGUI {};
/// The lost-run screen; a pause popup with nothing of its own.
class LoseGUIPZ : public WLExtension::BasePauseGUI {};
/// The course map; a pause popup with nothing of its own.
class MapGUIPZ : public WLExtension::BasePauseGUI {};
/// The restart question; a pause popup with nothing of its own.
class RestartGameGUIPZ : public WLExtension::BasePauseGUI {};
/// The grave screen; a pause popup with nothing of its own.
class RipGUIPZ : public WLExtension::BasePauseGUI {};

}  // namespace parkour
