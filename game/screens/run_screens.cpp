#include "screens/run_screens.h"

#include "engine/game_object.h"
#include "screens/checkpoint_gui.h"

namespace parkour {

namespace {

template <class Screen, class Keep>
void CloseAllBut(engine::Engine& engine, const Keep* keep) {
    for (Screen* screen : engine.FindObjectsOfType<Screen>()) {
        if (screen != keep) CloseRunPopup(*screen);
    }
}

}  // namespace

void CloseRunPopup(WLExtension::BasePopupGUI& popup) {
    popup.OnClosed();
    popup.GetGameObject().SetActive(false);
}

void CloseOtherCheckpointScreens(engine::Engine& engine, const CheckPointGUIPZ* keep) {
    CloseAllBut<CheckPointGUIPZ>(engine, keep);
}

void CloseRunPopupsBut(engine::Engine& engine, const WLExtension::BasePopupGUI* keep) {
    CloseAllBut<WLExtension::BasePopupGUI>(engine, keep);
}

}  // namespace parkour
