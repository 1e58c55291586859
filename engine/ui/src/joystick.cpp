/*
 * Turns pointer positions over a background rectangle into a direction, `input`, and moves a
 * handle to show it. A press runs the drag path at once: screen point to local point, division by
 * the half size, a limit to unit length, then dead zone, axis and snap filtering, and last the
 * handle's position. Release zeroes input and handle. The floating variant moves its hidden
 * background under the finger before handing the press on, because the drag arithmetic measures
 * from where the background then stands.
 */
#include "engine/ui/joystick.h"

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

float Sign(float value) {
    return value > 0.f ? 1.f : value < 0.f ? -1.f : 0.f;
}

// Half the rectangle's size: what a full deflection measures on each axis.
glm::vec2 Radius(const RectTransform& ring) {
    return ring.GetRect().size * 0.5f;
}

}  // namespace

Camera* Joystick::EventCamera() const {
    const auto* canvas = GetGameObject().GetComponentInParent<Canvas>();
    return canvas ? canvas->EventCamera() : nullptr;
}

glm::vec2 Joystick::ScreenPointFor(glm::vec2 direction) const {
    const RectTransform* ring = background.Get();
    if (!ring) return glm::vec2(0.f);
    // Reverses the division in OnDrag: on a 200 by 200 background, direction (1, 0) becomes local
    // (100, 0).
    const glm::vec2 local = direction * Radius(*ring);
    const glm::vec3 world = ring->GetTransform().TransformPoint(glm::vec3(local, 0.f));
    return WorldToScreenPoint(EventCamera(), world);
}

void Joystick::OnPointerDown(const PointerEventData& eventData) {
    // The callback may destroy this joystick, so the reference is tested before any member is
    // touched again.
    Ref<Joystick> self(this);
    OnPointerDownCallBack.Invoke();
    if (self) OnDrag(eventData);
}

void Joystick::OnDrag(const PointerEventData& eventData) {
    const RectTransform* ring = background.Get();
    if (!ring) return;
    glm::vec2 local(0.f);
    if (!ScreenPointToLocalPointInRectangle(*ring, eventData.position, EventCamera(), local))
        return;
    const glm::vec2 radius = Radius(*ring);
    // A flat background measures nothing along its flat axis.
    input = glm::vec2(radius.x > 0.f ? local.x / radius.x : 0.f,
                      radius.y > 0.f ? local.y / radius.y : 0.f);
    // Only shortens: (1, 1) becomes about (0.71, 0.71), while (0.3, 0) stays a partial deflection.
    if (glm::length(input) > 1.f) input = glm::normalize(input);
    HandleInput();
    PlaceHandle();
    OnDragCallBack.Invoke();
}

void Joystick::HandleInput() {
    // The dead zone measures the whole vector, before an axis is dropped. Snapping comes last, so
    // input zeroed here stays 0 instead of jumping to 1.
    if (glm::length(input) < deadZone) input = glm::vec2(0.f);
    if (axisOptions == AxisOptions::Horizontal) input.y = 0.f;
    if (axisOptions == AxisOptions::Vertical) input.x = 0.f;
    if (snapX) input.x = Sign(input.x);
    if (snapY) input.y = Sign(input.y);
}

void Joystick::PlaceHandle() {
    RectTransform* knob = handle.Get();
    const RectTransform* ring = background.Get();
    if (!knob) return;
    const glm::vec2 radius = ring ? Radius(*ring) : glm::vec2(0.f);
    knob->SetAnchoredPosition(input * radius * handleRange);
}

void Joystick::OnPointerUp(const PointerEventData&) {
    input = glm::vec2(0.f);
    if (RectTransform* knob = handle.Get()) knob->SetAnchoredPosition(glm::vec2(0.f));
    // Invoked last, so listeners already read a zero input.
    OnPointerUpCallBack.Invoke();
}

// ---- Floating --------------------------------------------------------------------------

void FloatingJoystick::Start() {
    ShowBackground(false);
}

void FloatingJoystick::ShowBackground(bool show) {
    if (RectTransform* ring = background.Get()) ring->GetGameObject().SetActive(show);
}

void FloatingJoystick::OnPointerDown(const PointerEventData& eventData) {
    if (RectTransform* ring = background.Get()) {
        // The background's pivot goes under the finger, in its parent's rectangle.
        GameObject* parent = ring->GetGameObject().Parent();
        glm::vec2 local(0.f);
        if (parent && ScreenPointToLocalPointInRectangle(
                          RectTransform::Of(*parent), eventData.position, EventCamera(), local)) {
            Transform& transform = ring->GetTransform();
            // Only x and y follow the finger; the authored depth is kept.
            transform.SetLocalPosition(glm::vec3(local, transform.LocalPosition().z));
        }
        ShowBackground(true);
    }
    Joystick::OnPointerDown(eventData);
}

void FloatingJoystick::OnPointerUp(const PointerEventData& eventData) {
    ShowBackground(false);
    Joystick::OnPointerUp(eventData);
}

}  // namespace engine::ui
