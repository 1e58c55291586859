#include "gui/button_scale.h"

#include "engine/object.h"
#include "engine/transform.h"

namespace WLExtension {

void ButtonScale::OnPointerDown(const engine::ui::PointerEventData& eventData) {
    Button::OnPointerDown(eventData);
    isPressed = true;
    const engine::Ref<ButtonScale> self(this);
    OnPointerDownCallback.Invoke();
    if (!self) return;  // the callback destroyed the button
    ZoomTo(isPressed ? zoomInScale : 1.f);
}

void ButtonScale::OnPointerUp(const engine::ui::PointerEventData& eventData) {
    Button::OnPointerUp(eventData);
    isPressed = false;
    ZoomTo(1.f);
}

void ButtonScale::OnPointerClick(const engine::ui::PointerEventData& eventData) {
    // Copied first: a click listener may rename the button. (One that destroys it leaves the
    // object in place until the end of the frame.)
    const std::string name = Name();
    Button::OnPointerClick(eventData);
    OnClickButtonCallback.Invoke(name);
}

void ButtonScale::OnDisable() {
    isPressed = false;
}

void ButtonScale::ZoomTo(float scale) {
    // Only the newest target counts: a release during the grow must not be overtaken by it.
    zoomTween_.Kill();
    zoomTween_ = engine::tween::Scale(GetTransform(), scale, kZoomSeconds);
}

}  // namespace WLExtension
