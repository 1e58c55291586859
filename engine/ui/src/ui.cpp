/*
 * Gates button presses and clicks on the button being interactable, active and enabled; a release
 * clears the pressed state regardless of that.
 */
#include "engine/ui.h"

#include "engine/game_object.h"

namespace engine::ui {

bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerDown(const PointerEventData&) {
    if (interactable && IsActiveAndEnabled()) pressed_ = true;
}

void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEventData&) { Click(); }

}  // namespace engine::ui
