#include "screens/run_screens.h"

#include <vector>

#include "engine/game_object.h"
#include "screens/checkpoint_gui.h"

namespace parkour {

namespace {

template <class Screen, class Keep>
void CloseAllBut(engine::Engine& engine, const Keep* keep) {
    // Kept between calls, so a screen opening allocates nothing; taken out while it is
    // walked, as a closing screen may open another.
    thread_local std::vector<Screen*> kept;
    std::vector<Screen*> screens = std::move(kept);
    engine.FindObjectsOfType(screens);
    for (Screen* screen : screens) {
        if (screen != keep) CloseRunPopup(*screen);
    }
    kept = std::move(screens);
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
