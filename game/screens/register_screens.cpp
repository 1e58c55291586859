/*
 * Binds the names that authored content uses to the C++ screen classes, so the loader can fill
 * their members. Each chain ties a type name to a class, gives the base where one is stated, and
 * pairs each field name with a pointer to the member. The names are plain strings, separate from
 * the C++ identifiers: renaming a member is caught by the compiler, but a changed string just
 * stops matching the content that uses the old one.
 */
#include "screens/register_screens.h"

#include "engine/type_registry.h"
#include "screens/checkpoint_gui.h"
#include "screens/play_gui.h"
#include "screens/results_gui.h"
#include "screens/save_game_gui.h"
#include "screens/time_display.h"

namespace parkour {

void RegisterScreensTypes(engine::TypeRegistry& registry) {
    using WLExtension::BaseGUI;
    using WLExtension::BasePauseGUI;
    using WLExtension::BasePopupGUI;
    registry.Component<PlayGUIPZ>("PlayGUIPZ")
        .Base<BaseGUI>()
        .Field("pauseButton", &PlayGUIPZ::pauseButton)
        .Field("shopButton", &PlayGUIPZ::shopButton)
        .Field("crouchButton", &PlayGUIPZ::crouchButton)
        .Field("toggleAlphaButton", &PlayGUIPZ::toggleAlphaButton)
        .Field("toggleViewButton", &PlayGUIPZ::toggleViewButton)
        .Field("flyGroup", &PlayGUIPZ::flyGroup)
        .Field("normalGroup", &PlayGUIPZ::normalGroup)
        .Field("cameraTutorial", &PlayGUIPZ::cameraTutorial)
        .Field("isShowing", &PlayGUIPZ::isShowing)
        .Field("isUseRotateCameraTemp", &PlayGUIPZ::isUseRotateCameraTemp);
    // The view flag is a field like the buttons, so content can author its starting value; the
    // first camera press flips whatever value was loaded.
    registry.Component<SettingGUIPZ>("SettingGUIPZ")
        .Base<BasePopupGUI>()
        .Field("restartGameButton", &SettingGUIPZ::restartGameButton)
        .Field("cameraButton", &SettingGUIPZ::cameraButton)
        .Field("isTPS", &SettingGUIPZ::isTPS);
    registry.Component<CheckPointGUIPZ>("CheckPointGUIPZ")
        .Base<BasePauseGUI>()
        .Field("nextButton", &CheckPointGUIPZ::nextButton)
        .Field("getSkinButton", &CheckPointGUIPZ::getSkinButton)
        .Field("skinGroup", &CheckPointGUIPZ::skinGroup)
        .Field("noSkinGroup", &CheckPointGUIPZ::noSkinGroup)
        .Field("skinImages", &CheckPointGUIPZ::skinImages)
        .Field("preview", &CheckPointGUIPZ::preview)
        .Field("skinProgressImage", &CheckPointGUIPZ::skinProgressImage)
        .Field("skinProgressText", &CheckPointGUIPZ::skinProgressText)
        .Field("coinText", &CheckPointGUIPZ::coinText)
        .Field("OpenCount", &CheckPointGUIPZ::OpenCount)
        .Field("autoCloseRunSeconds", &CheckPointGUIPZ::autoCloseRunSeconds);
    // This class is abstract (`Accept` and `AdsPlacement` are pure virtual). Its entry holds the
    // fields that the revive and skip offers below share through `Base`, so a new shared field
    // belongs here once.
    registry.Component<SaveGameGUIPZ>("SaveGameGUIPZ")
        .Base<BasePauseGUI>()
        .Field("acceptButton", &SaveGameGUIPZ::acceptButton)
        .Field("noThanksButton", &SaveGameGUIPZ::noThanksButton)
        .Field("progressImage", &SaveGameGUIPZ::progressImage)
        .Field("timeWait", &SaveGameGUIPZ::timeWait);
    registry.Component<ReviveGUIPZ>("ReviveGUIPZ").Base<SaveGameGUIPZ>();
    registry.Component<SkipGUIPZ>("SkipGUIPZ").Base<SaveGameGUIPZ>();
    // The result itself and the wired and decided flags stay out: they are run-time state, filled
    // by `Show` and the button presses.
    registry.Component<ResultsGUIPZ>("ResultsGUIPZ")
        .Base<BasePauseGUI>()
        .Field("placeText", &ResultsGUIPZ::placeText)
        .Field("timeText", &ResultsGUIPZ::timeText)
        .Field("bestTimeText", &ResultsGUIPZ::bestTimeText)
        .Field("newBestMark", &ResultsGUIPZ::newBestMark)
        .Field("nextWorldButton", &ResultsGUIPZ::nextWorldButton)
        .Field("runAgainButton", &ResultsGUIPZ::runAgainButton);
    // `currentTime` is left out, so a loaded clock begins at its initial 0, while `isRunning` lets
    // content author one that starts stopped.
    registry.Component<TimeDisplayPZ>("TimeDisplayPZ")
        .Field("timeText", &TimeDisplayPZ::timeText)
        .Field("isRunning", &TimeDisplayPZ::isRunning);
}

}  // namespace parkour
