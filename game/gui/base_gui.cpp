/*
 * Fades a screen in whenever it is enabled and wires a popup's close buttons to its own
 * destruction. SetUp caches the components, while the fade group is found or added on first use.
 * OnEnable and OnDisable share one tween and one remembered target alpha.
 */
#include "gui/base_gui.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace WLExtension {

void BaseGUI::SetUp() {
    mainCanvas = GetComponent<engine::ui::Canvas>();
    anim = GetComponent<GUIAnim>();
}

engine::ui::CanvasGroup* BaseGUI::FadeGroup() {
    if (!fadeGroup_) {
        fadeGroup_ = GetComponent<engine::ui::CanvasGroup>();
        if (!fadeGroup_) fadeGroup_ = GetGameObject().AddComponent<engine::ui::CanvasGroup>();
        // Read once, before OnEnable zeroes the alpha; reading it again in mid-fade would take a
        // partial value as the target.
        if (fadeGroup_) fadeTarget_ = fadeGroup_->alpha;
    }
    return fadeGroup_.Get();
}

void BaseGUI::OnEnable() {
    engine::ui::CanvasGroup* group = FadeGroup();
    if (!group) return;
    fade_.Kill();
    group->alpha = 0.f;
    fade_ = engine::tween::Value(
                0.f, fadeTarget_, kFadeInSeconds,
                [group = fadeGroup_](float alpha) {
                    if (group) group->alpha = alpha;
                },
                this)
                .SetUnscaled();
}

void BaseGUI::OnDisable() {
    fade_.Kill();
    // A fade cut short at, say, 0.4 would otherwise leave the group half transparent.
    if (fadeGroup_) fadeGroup_->alpha = fadeTarget_;
}

void BaseGUI::OnClosed() {
    if (CloseCallback) CloseCallback();
}

void BasePopupGUI::SetUp() {
    for (const engine::Ref<engine::ui::Button>& button : closeButtons) {
        if (!button) continue;
        // The handler holds a Ref and checks it, so a click after the popup is gone does nothing.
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
