#pragma once
/// The joystick's area on the play screen. A finger that goes down anywhere in the area
/// brings the joystick to it and steers it until it lifts; the joystick is hidden while no
/// finger is on it when `disableWhenNotUse` is set. A hint (`tutorial`) shows until the first
/// touch. While the joystick is deflected the host raises `OnChangeMoveInput` every frame.
///
/// One finger steers at a time: the last finger to go down in the area. Drags and lifts of
/// other fingers are ignored, so a second thumb resting on the area and lifting again does
/// not stop the run. Losing focus, being paused or switched off lets go of the joystick as a
/// lift would (its input returns to zero); a finger still down then steers nothing until it
/// goes down again.

#include <optional>

#include <glm/vec2.hpp>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/pointer.h"
#include "engine/ui.h"

namespace parkour {

class ControlPositionJoyStick : public engine::Component,
                                public engine::PointerDownReceiver,
                                public engine::DragReceiver,
                                public engine::PointerUpReceiver {
public:
    ControlPositionJoyStick() { UseFrameHooks(engine::FrameHooks::Update); }

    /// The joystick's direction, every frame while it is not zero; zero once when the host is
    /// switched off.
    static inline engine::Event<glm::vec2> OnChangeMoveInput;
    /// A finger went down on the joystick.
    static inline engine::Event<> OnStartTouch;

    /// The hosted joystick (authored; replaced by `SetMainJoyStick`).
    engine::Ref<engine::ui::Joystick> _mJoyStick;
    /// Hide the joystick while no finger is on it.
    bool disableWhenNotUse = true;
    /// A hint shown until the first touch; may be empty.
    engine::Ref<engine::GameObject> tutorial;
    /// The joystick's own rectangle, moved to each touch (both name the same rectangle).
    engine::Ref<engine::ui::RectTransform> JoyStickParent;
    engine::Ref<engine::ui::RectTransform> JoyStickRect;
    /// The event system at set-up; held.
    engine::ui::EventSystem* eventSystem = nullptr;
    /// The nearest canvas above, its rectangle, and its camera when it is a camera canvas.
    engine::Ref<engine::ui::Canvas> _mCanvas;
    engine::Ref<engine::ui::RectTransform> _mCanvasRect;
    engine::Ref<engine::Camera> _mCamera;
    /// This area's rectangle.
    engine::Ref<engine::ui::RectTransform> rect;

    /// Hosts `joystick` instead and sets it up as at creation.
    void SetMainJoyStick(engine::ui::Joystick* joystick);

    /// Brings the joystick to the finger, shows it, hands it the press and hides the hint.
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    /// Does nothing.
    virtual void Init() {}
    /// The joystick let go: hides it when `disableWhenNotUse`.
    virtual void OnPointerUpCallback();
    /// The joystick was touched: raises `OnStartTouch`.
    virtual void OnPointerDownCallback();
    /// Does nothing.
    virtual void OnDragCallback() {}
    /// Hands the lift to the joystick, then hides it when `disableWhenNotUse`.
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    /// Hands the drag to the joystick.
    void OnDrag(const engine::PointerEventData& eventData) override;

    /// The finger steering the joystick, if any.
    std::optional<int> SteeringFinger() const { return finger_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    /// Hooks the joystick's callbacks and takes its rectangle; hides it when asked.
    void SetUpJoystick();
    /// Lets go of the joystick as a lift would; `eventData` is null when nothing lifted.
    void Release(const engine::PointerEventData* eventData);
    void ShowJoystick(bool show);

    engine::Ref<engine::ui::Joystick> hooked_;
    engine::ListenerId downHook_ = 0, dragHook_ = 0, upHook_ = 0;
    std::optional<int> finger_;
};

}  // namespace parkour
