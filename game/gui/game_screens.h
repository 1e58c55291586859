#pragma once
/// The game's screens and widgets that are declared for content and later features; they do
/// nothing beyond their base. (The screens of a run are in screens/.)

#include "engine/component.h"
#include "gui/base_gui.h"

namespace parkour {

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

/// The coin counter of a screen; counts nothing.
class CoinBarPZ : public engine::Component {};
/// The field-of-view and touch-sensitivity sliders of a settings screen; change nothing.
class SettingGroupPZ : public engine::Component {};
/// How far through the course the player is; shows nothing.
class StageProgressUIPZ : public engine::Component {};
/// A counter of seconds; counts nothing (the clock of a run is `TimeDisplayPZ`).
class TimeCounterPZ : public engine::Component {};
/// A countdown label; counts nothing.
class TMPCountdownPZ : public engine::Component {};

}  // namespace parkour
