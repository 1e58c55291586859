#pragma once
/// The on-screen joystick: a background ring with a handle that follows the finger, and one
/// input vector for the whole program that the game reads every frame.
///
/// A finger that goes down on the joystick (or is handed to it) drags the handle: the input
/// is the finger's place in the background's rectangle, from its pivot, divided by half the
/// background's size on each axis and shortened to length 1 when longer. Then, in this
/// order: an input shorter than the dead zone becomes zero; the axis option keeps one axis
/// only; a snapped axis becomes −1, 0 or +1 by its sign. The handle sits at input × radius ×
/// handle range from the background's pivot. Lifting the finger zeroes the input and
/// centres the handle.
///
/// Variants: `FixedJoystick` stays where it is authored; `FloatingJoystick` shows its
/// background under each new finger and hides it when the finger lifts.

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/pointer.h"

namespace engine {
class Camera;
}  // namespace engine

namespace engine::ui {

class RectTransform;

/// Which axes of the finger's place count.
enum class AxisOptions { Both, Horizontal, Vertical };

class Joystick : public Component,
                 public PointerDownReceiver,
                 public DragReceiver,
                 public PointerUpReceiver {
public:
    /// The current input of every joystick: each component in [−1, 1], length at most 1,
    /// zero when untouched. One for the whole program, as there is one left thumb.
    static inline glm::vec2 input{0.f};

    /// Inputs shorter than this become zero. [Limits: 0..1]
    float deadZone = 0.f;
    /// How far the handle travels, in radii of the background. [Limits: 0..]
    float handleRange = 1.f;
    AxisOptions axisOptions = AxisOptions::Both;
    /// A snapped axis reads only −1, 0 or +1.
    bool snapX = false;
    bool snapY = false;
    /// The ring the finger is measured in, and the handle drawn over it (either may be
    /// empty: without a background the joystick reads nothing).
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    /// Raised on a pointer down (before the down is handled as a drag), after each drag
    /// update, and after a release.
    Event<> OnPointerDownCallBack;
    Event<> OnDragCallBack;
    Event<> OnPointerUpCallBack;

    /// The current input.
    glm::vec2 Direction() const { return input; }
    float Horizontal() const { return input.x; }
    float Vertical() const { return input.y; }

    /// The screen point a finger must be at for the input `direction` (before the dead zone,
    /// axis option and snapping), as the background now stands; its centre for zero. Tests
    /// and the simulator steer through it.
    glm::vec2 ScreenPointFor(glm::vec2 direction) const;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;

protected:
    /// Applies the dead zone, axis option and snapping to `input` (already at most 1 long).
    virtual void HandleInput();
    /// The camera screen points go through for this joystick's canvas, or null.
    Camera* EventCamera() const;
    /// Moves the handle to match `input`.
    void PlaceHandle();
};

/// A joystick that stays where it was authored.
class FixedJoystick : public Joystick {};

/// A joystick whose background appears under each new finger and disappears when it lifts.
class FloatingJoystick : public Joystick {
public:
    void Start() override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;

private:
    /// Shows or hides the background's object.
    void ShowBackground(bool show);
};

}  // namespace engine::ui
