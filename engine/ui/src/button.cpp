/*
 * Turns pointer events into a pressed state, a click callback and a tint on a graphic. Down and up
 * change pressed_ before recomputing the tint, and clicks pass through Click, which checks
 * interactability again at that moment. Construction and destruction maintain the live list that
 * AllButtons returns.
 */
#include "engine/ui/button.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "live_list.h"

namespace engine::ui {

Button::Button() {
    detail::LiveList<Button>::Add(this);
}

Button::~Button() {
    detail::LiveList<Button>::Remove(this);
}

void Button::Awake() {
    // Fields are set before Awake, so an authored target stays.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(GetGameObject());
}

bool Button::IsPressed() const {
    return pressed_ && IsActiveAndEnabled();
}

// The fallback graphic is looked up on each call and not stored, and only while the button is
// active and enabled.
Graphic* Button::TargetGraphic() const {
    if (Graphic* graphic = targetGraphic.Get()) return graphic;
    return IsActiveAndEnabled() ? GetComponent<Graphic>() : nullptr;
}

void Button::RefreshTint() {
    Graphic* graphic = TargetGraphic();
    if (!graphic) return;
    // Disabled wins over pressed, so a held button that stops being interactable shows
    // disabledColor even though pressed_ stays set.
    graphic->SetTint(!IsInteractable() ? disabledColor : IsPressed() ? pressedColor : normalColor);
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
    RefreshTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    RefreshTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    Click();
}

void Button::OnEnable() {
    pressed_ = false;
    RefreshTint();
}

void Button::OnDisable() {
    pressed_ = false;
    // A switched-off button leaves its graphic as it is drawn without it.
    if (Graphic* graphic = targetGraphic.Get()) graphic->SetTint(normalColor);
}

namespace detail {
const std::vector<Button*>& AllButtons() {
    return LiveList<Button>::Items();
}
}  // namespace detail

}  // namespace engine::ui
