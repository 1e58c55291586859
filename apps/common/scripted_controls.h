#pragma once
/// The input script's `joystick` and `drag` lines played as fingers on the play screen's
/// controls, so they go through the interface as a player's thumbs would:
///  - `joystick x y` puts a finger down in the joystick's area (at its centre) and, once the
///    joystick has come to it, moves it to where the joystick reads (x, y); later lines move
///    it, `joystick 0 0` lifts it. While no joystick is on the screen the value waits for
///    one (and for the area to be uncovered), so a line before play steers once play starts.
///  - `drag dx dy` puts a finger down at the look panel's centre, moves it by (dx, dy) pixels
///    on the next frame and lifts it on the frame after, unless more drags came meanwhile;
///    a drag while no look panel is on the screen is dropped, with a warning.
/// The two fingers have their own ids (`kJoystickFinger`, `kLookFinger`), apart from those
/// of the script's touch lines.

#include <string>

#include <glm/vec2.hpp>

#include "engine/engine.h"

namespace parkour::app {

class ScriptedControls {
public:
    static constexpr int kJoystickFinger = 90;
    static constexpr int kLookFinger = 91;

    /// The joystick value of script line `line`, held until the next one.
    void SetJoystick(glm::vec2 value, int line);
    /// A drag of script line `line`, in screen pixels.
    void AddDrag(glm::vec2 delta, int line);
    /// Queues this frame's touches; call before each frame.
    void BeforeFrame(engine::Engine& engine);

private:
    void StepJoystick(engine::Engine& engine);
    void StepLook(engine::Engine& engine);

    // The joystick finger.
    glm::vec2 joystickTarget_{0.f};
    int joystickLine_ = 0;
    bool joystickDown_ = false;
    bool joystickMoveDue_ = false;
    glm::vec2 joystickFinger_{0.f};
    // The look finger.
    glm::vec2 pendingDrag_{0.f};
    int dragLine_ = 0;
    bool lookDown_ = false;
    glm::vec2 lookFinger_{0.f};
};

}  // namespace parkour::app
