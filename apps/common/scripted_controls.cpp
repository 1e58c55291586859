/*
 * Plays scripted joystick values and drags as touches of two fingers. The setters only record what
 * is wanted; `BeforeFrame` compares that with what each finger is doing and queues at most one
 * touch per finger. Pressing, moving and lifting are therefore spread over successive frames, with
 * the state kept in between.
 */
#include "scripted_controls.h"

#include <glm/geometric.hpp>

#include "controls/joystick_host.h"
#include "controls/touch_panel.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace parkour::app {
namespace {

using engine::input::TouchPhase;

// Shorter vectors count as zero, for joystick values and for drags in pixels.
constexpr float kMinLength = 0.00001f;

bool IsZero(glm::vec2 v) {
    return glm::length(v) < kMinLength;
}

// The centre of `object`'s rectangle on the screen, when a finger there would land on it (or
// on something inside it) rather than on whatever covers it.
bool ReachableCentre(engine::ui::EventSystem& events, engine::GameObject& object,
                     glm::vec2& point) {
    point = events.ScreenCenter(engine::ui::RectTransform::Of(object));
    // The topmost hit may be a child of `object`, so the walk climbs through the parents. A hit on
    // something unrelated ends at the root, and no hit at all skips the loop; both give false.
    for (const engine::GameObject* hit = events.Raycast(point); hit; hit = hit->Parent()) {
        if (hit == &object) return true;
    }
    return false;
}

}  // namespace

void ScriptedControls::SetJoystick(glm::vec2 value, int line) {
    // Repeating the same value asks for no new move, but a move still waiting stays due.
    if (value != joystickTarget_) joystickMoveDue_ = true;
    joystickTarget_ = value;
    joystickLine_ = line;
}

void ScriptedControls::AddDrag(glm::vec2 delta, int line) {
    // Drags add up until a frame takes them: (10, 0) and (5, 3) become one move of (15, 3), and a
    // warning names the latest line.
    pendingDrag_ += delta;
    dragLine_ = line;
}

void ScriptedControls::BeforeFrame(engine::Engine& engine) {
    StepJoystick(engine);
    StepLook(engine);
}

void ScriptedControls::StepJoystick(engine::Engine& engine) {
    auto* input = engine.Get<engine::input::Input>();
    auto* events = engine.Get<engine::ui::EventSystem>();
    if (!input || !events) return;
    // Handled before the joystick is looked up, so the finger is lifted even if the joystick has
    // left the screen.
    if (IsZero(joystickTarget_)) {
        if (joystickDown_) input->QueueTouch(kJoystickFinger, TouchPhase::Ended, joystickFinger_);
        joystickDown_ = false;
        joystickMoveDue_ = false;
        return;
    }
    auto* host = engine.FindObjectOfType<ControlPositionJoyStick>();
    const engine::ui::Joystick* joystick = host ? host->_mJoyStick.Get() : nullptr;
    if (!joystickDown_) {
        glm::vec2 point;
        // No state changes here, so the press is tried again on the next frame.
        if (!joystick || !ReachableCentre(*events, host->GetGameObject(), point)) return;
        input->QueueTouch(kJoystickFinger, TouchPhase::Began, point);
        joystickFinger_ = point;
        joystickDown_ = true;
        joystickMoveDue_ = true;  // next frame, once the joystick has come to the finger
        engine::Log::Message("input line " + std::to_string(joystickLine_) +
                             ": a finger steers the joystick");
        return;
    }
    // If the joystick is gone, the move stays due and is sent once one is found again.
    if (!joystickMoveDue_ || !joystick) return;
    joystickFinger_ = joystick->ScreenPointFor(joystickTarget_);
    input->QueueTouch(kJoystickFinger, TouchPhase::Moved, joystickFinger_);
    joystickMoveDue_ = false;
}

void ScriptedControls::StepLook(engine::Engine& engine) {
    auto* input = engine.Get<engine::input::Input>();
    auto* events = engine.Get<engine::ui::EventSystem>();
    if (!input || !events) return;
    if (lookDown_) {
        // With the panel's centre at (400, 300), a drag of (30, 0) gives Began at (400, 300),
        // Moved to (430, 300), then Ended there on the frame that finds nothing pending.
        if (IsZero(pendingDrag_)) {
            input->QueueTouch(kLookFinger, TouchPhase::Ended, lookFinger_);
            lookDown_ = false;
            return;
        }
        lookFinger_ += pendingDrag_;
        pendingDrag_ = glm::vec2(0.f);
        input->QueueTouch(kLookFinger, TouchPhase::Moved, lookFinger_);
        return;
    }
    if (IsZero(pendingDrag_)) return;
    auto* panel = engine.FindObjectOfType<UITouchPanelPZ>();
    glm::vec2 point;
    if (!panel || !ReachableCentre(*events, panel->GetGameObject(), point)) {
        engine::Log::Warning("input line " + std::to_string(dragLine_) +
                             ": no look panel on the screen to drag");
        // Clearing it stops the warning from repeating every frame and the drag from landing late
        // on a panel that appears later.
        pendingDrag_ = glm::vec2(0.f);
        return;
    }
    // The pending drag is left in place: the next frame must find it, or it would lift the finger
    // without moving it.
    input->QueueTouch(kLookFinger, TouchPhase::Began, point);
    lookFinger_ = point;
    lookDown_ = true;  // the drag moves it next frame
}

}  // namespace parkour::app
