/*
 * Turns the positions of one followed finger into movements per frame. `OnPointerDown` claims the
 * finger, `Update` reports its steps, and a lift, a cancelled touch, lost focus, a pause or
 * disabling all finish in `EndInput`.
 */
#include "controls/touch_panel.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/transform.h"

namespace parkour {

using engine::input::TouchPhase;

void UITouchPanelPZ::Awake() {
    auto* input = GetEngine().Get<engine::input::Input>();
    if (!input) return;
    input->OnApplicationFocus.Add(*this, [this](bool hasFocus) {
        if (!hasFocus) EndInput();
    });
    input->OnApplicationPause.Add(*this, [this](bool paused) {
        if (paused) EndInput();
    });
}

void UITouchPanelPZ::OnPointerDown(const engine::PointerEventData& eventData) {
    if (isTouched) return;
    isTouched = true;
    touchedFingerID = eventData.pointerId;
    // Zero is only the fallback; the finger's current position replaces it below, so the first
    // report starts from where it landed.
    lastTouchPosition = glm::vec3(0.f);
    if (const auto* input = GetEngine().Get<engine::input::Input>()) {
        for (const engine::input::Touch& touch : input->Touches()) {
            if (touch.fingerId == touchedFingerID)
                lastTouchPosition = glm::vec3(touch.position, 0.f);
        }
    }
    if (engine::Transform* hint = GetTransform().GetChild(0))
        hint->GetGameObject().SetActive(false);
}

void UITouchPanelPZ::OnPointerUp(const engine::PointerEventData& eventData) {
    // If `Update` has already ended this touch, `isTouched` is false and no second zero is sent.
    if (isTouched && eventData.pointerId == touchedFingerID) EndInput();
}

void UITouchPanelPZ::Update() {
    if (!isTouched) return;
    const auto* input = GetEngine().Get<engine::input::Input>();
    if (!input) return;
    for (const engine::input::Touch& touch : input->Touches()) {
        if (touch.fingerId != touchedFingerID) continue;
        if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary) {
            // A finger going from (100, 200) to (104, 197) reports (4, -3).
            const glm::vec2 delta = touch.position - glm::vec2(lastTouchPosition);
            // Stored before the event, so listeners already see the new position.
            lastTouchPosition = glm::vec3(touch.position, 0.f);
            OnChangeInput.Invoke(delta);
        } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            EndInput();
        }
        return;
    }
}

void UITouchPanelPZ::OnDisable() {
    // Sends the zero even when no finger was followed.
    EndInput();
}

void UITouchPanelPZ::EndInput() {
    isTouched = false;
    touchedFingerID = -1;
    OnChangeInput.Invoke(glm::vec2(0.f));
}

}  // namespace parkour
