/*
 * Deals with the state that sessions in one process share because it lives in static members. One
 * function writes starting values back into static fields; the other only reads the static events
 * and reports which still have listeners, changing nothing. They are independent: resetting the
 * fields does not unsubscribe anyone, so a leftover listener still shows up in the report
 * afterwards.
 */
#include "process_statics.h"

#include "booster_data/booster_data.h"
#include "controls/control_hooks.h"
#include "controls/joystick_host.h"
#include "controls/touch_panel.h"
#include "data/base_data.h"
#include "data/data_manager.h"
#include "data/skin_data.h"
#include "flow/data_loader.h"
#include "flow/gameplay_manager.h"
#include "flow/world_loader.h"
#include "guards/boss.h"
#include "gui/base_gui.h"
#include "gui/button_scale.h"
#include "gui/toggle_button.h"
#include "items/items.h"
#include "player/character_graphic.h"
#include "player/player.h"
#include "racing/bot_manager.h"
#include "rooms/checkpoint.h"

namespace parkour {

// The list is kept by hand. A new static field that carries state from one run to the next needs
// its own line here, or a later session in the same process starts with the old value.
void ResetProcessStatics() {
    DataLoader::ResetStaticsForTests();
    // These literals stand for what a new process starts with, so if a field's initial value
    // changes, it must change here too.
    CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);
    UITouchPanelPZ::lastTouchPosition = glm::vec3(0.f);
    TutorialHoleController::IsInTutorialZone = false;
    WLExtension::BasePopupGUI::OpeningCount = 0;
}

// Names come back in the order of the checks below, and the result is empty when no listed event
// has a listener.
std::vector<std::string> StaticEventsWithListeners() {
    std::vector<std::string> names;
// A macro is used because `#event` turns the argument's source text into the reported name:
// `PlayerPZ::OnDead` is both the object queried and the string "PlayerPZ::OnDead". A function
// would receive the object without its name. It expands to a bare `if`, so use it only as a
// statement of its own.
#define PARKOUR_CHECK_EVENT(event) \
    if (event.ListenerCount() > 0) names.emplace_back(#event)
    // An event is checked only if it has a line here; one left out goes unreported even while it
    // still has listeners.
    PARKOUR_CHECK_EVENT(WorldLoaderPZ::OnLoadWorldStart);
    PARKOUR_CHECK_EVENT(WorldLoaderPZ::OnLoadedNewWorld);
    PARKOUR_CHECK_EVENT(WorldLoaderPZ::OnLoadWorldComplete);
    PARKOUR_CHECK_EVENT(GameplayManagerPZ::OnUpdatePlayTime);
    PARKOUR_CHECK_EVENT(GameplayManagerPZ::OnInitMap);
    PARKOUR_CHECK_EVENT(GameplayManagerPZ::OnReplay);
    PARKOUR_CHECK_EVENT(GameplayManagerPZ::OnRestart);
    PARKOUR_CHECK_EVENT(WLExtension::ToggleButton::OnToggleCallback);
    PARKOUR_CHECK_EVENT(WLExtension::ButtonScale::OnClickButtonCallback);
    PARKOUR_CHECK_EVENT(CheckPointPZ::OnReachRoom);
    PARKOUR_CHECK_EVENT(CheckPointPZ::OnEntered);
    PARKOUR_CHECK_EVENT(UITouchPanelPZ::OnChangeInput);
    PARKOUR_CHECK_EVENT(ControlPositionJoyStick::OnChangeMoveInput);
    PARKOUR_CHECK_EVENT(ControlPositionJoyStick::OnStartTouch);
    PARKOUR_CHECK_EVENT(ItemDataPZ::OnCollect);
    PARKOUR_CHECK_EVENT(ItemDataPZ::OnConsume);
    PARKOUR_CHECK_EVENT(BoosterStateEventPZ::OnUpdateBoosterState);
    PARKOUR_CHECK_EVENT(ListShopDataPZ::OnChangeUsing);
    PARKOUR_CHECK_EVENT(WLExtension::LockedFeatureData::OnUnlocked);
    PARKOUR_CHECK_EVENT(WLExtension::LockedFeatureData::OnOwned);
    PARKOUR_CHECK_EVENT(DataManagerPZ::OnChangeFOV);
    PARKOUR_CHECK_EVENT(DataManagerPZ::OnChangeSensitive);
    PARKOUR_CHECK_EVENT(DataManagerPZ::OnChangeCoin);
    PARKOUR_CHECK_EVENT(DataManagerPZ::OnGetCoin);
    PARKOUR_CHECK_EVENT(DataManagerPZ::OnChangeView);
    PARKOUR_CHECK_EVENT(DataManagerPZ::OnChangeUsingSkin);
    PARKOUR_CHECK_EVENT(DataManagerPZ::OnChangeUsingHat);
    PARKOUR_CHECK_EVENT(CharacterGraphicPZ::OnToggleFly);
    PARKOUR_CHECK_EVENT(CharacterGraphicPZ::OnEquipVehicle);
    PARKOUR_CHECK_EVENT(PlayerPZ::OnJump);
    PARKOUR_CHECK_EVENT(PlayerPZ::OnDead);
    PARKOUR_CHECK_EVENT(PlayerPZ::OnRevive);
    PARKOUR_CHECK_EVENT(PlayerPZ::OnMove);
    PARKOUR_CHECK_EVENT(PlayerPZ::OnUpdateJumpCount);
    PARKOUR_CHECK_EVENT(BossPZ::OnStartAttack);
    PARKOUR_CHECK_EVENT(BossPZ::OnEndAttack);
    PARKOUR_CHECK_EVENT(BossPZ::OnUpdateHP);
    PARKOUR_CHECK_EVENT(ParkourBotManager::OnConnectNotify);
#undef PARKOUR_CHECK_EVENT
    return names;
}

}  // namespace parkour
