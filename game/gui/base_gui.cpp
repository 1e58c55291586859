/*
 * Sets screens up and closes them; the popup versions replace the base ones without calling them.
 */
#include "gui/base_gui.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace WLExtension {

void BaseGUI::SetUp() {
    mainCanvas = GetComponent<engine::ui::Canvas>();
    anim = GetComponent<GUIAnim>();
}

void BaseGUI::OnClosed() {
    if (CloseCallback) CloseCallback();
}

void BasePopupGUI::SetUp() {
    for (const engine::Ref<engine::ui::Button>& button : closeButtons) {
        if (!button) continue;
        // Holds a Ref rather than a bare this, so a click after the popup is gone does nothing.
        button->onClick.Add([popup = engine::Ref<BasePopupGUI>(this)] {
            if (popup) popup->OnClosed();
        });
    }
}

void BasePopupGUI::OnClosed() {
    GetEngine().Destroy(&GetGameObject());
}

void BasePauseGUI::Open() {
    GetGameObject().SetActive(true);
}

}  // namespace WLExtension
