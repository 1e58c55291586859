#pragma once
/// The look panel: a full-screen area that follows one finger at a time and reports how far
/// it moved each frame, in screen pixels, through `OnChangeInput` (the player turns the
/// camera by it, the movement tutorial watches it). A finger that stays still reports a
/// zero movement every frame; the end of a touch reports one zero movement more.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/pointer.h"

namespace parkour {

class UITouchPanelPZ : public engine::Component,
                       public engine::PointerDownReceiver,
                       public engine::PointerUpReceiver {
public:
    UITouchPanelPZ() { UseFrameHooks(engine::FrameHooks::Update); }

    /// The finger's movement since its last report, screen pixels; zero at the end of a touch.
    static inline engine::Event<glm::vec2> OnChangeInput;
    /// Where the tracked finger was at its last report, screen pixels (z is always 0).
    static inline glm::vec3 lastTouchPosition{0.f};

    /// A finger is being followed.
    bool isTouched = false;
    /// Read by nothing.
    bool resetTouch = false;
    /// The followed finger's id; −1 when free.
    int touchedFingerID = -1;

    /// Takes the finger when none is followed, and hides the hint (the first child).
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    /// Ends the input when the followed finger lifts; other fingers change nothing.
    void OnPointerUp(const engine::PointerEventData& eventData) override;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    /// Frees the panel and reports a zero movement.
    void EndInput();
};

}  // namespace parkour
