/*
 * Keeps a two-state button's look in step with its state. Clicks flip the state, redraw, then
 * notify listeners; `SetUp` only sets and redraws, so code can put a toggle in place without
 * triggering its setting.
 */
#include "gui/toggle_button.h"

namespace WLExtension {

void ToggleButton::Start() {
    button = GetComponent<ButtonScale>();
    if (ButtonScale* scale = button.Get()) {
        scale->onClick.Add([toggle = engine::Ref<ToggleButton>(this)] {
            if (toggle) toggle->OnClick();
        });
    }
    // Draws the state as it stands, including one given by `SetUp` before the first frame.
    RefreshLook();
}

void ToggleButton::OnClick() {
    isActive = !isActive;
    RefreshLook();
    const std::string name = Name();  // a listener may rename or destroy the toggle
    const bool state = isActive;
    OnToggle.Invoke(state);
    OnToggleCallback.Invoke(name, state);
}

void ToggleButton::SetUp(bool active) {
    isActive = active;
    RefreshLook();
}

void ToggleButton::RefreshLook() {
    for (const ToggleConfigs& part : configs) {
        if (engine::ui::Image* image = part.MainImage.Get()) {
            // Both sprites are resource paths, so switching state only swaps the path.
            image->sprite = isActive ? part.ActiveSprite : part.DisableSprite;
            if (part.SetNativeSize) SetImageNativeSize(*image);
        }
        if (engine::ui::Text* title = part.TitleText.Get())
            title->text = isActive ? part.ActiveTitle : part.DisableTitle;
    }
}

void SetImageNativeSize(engine::ui::Image& /*image*/) {}

}  // namespace WLExtension
