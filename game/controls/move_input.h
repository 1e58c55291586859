#pragma once
/// The player's one move input: the on-screen joystick's, or on desktop the movement keys
/// (W/A/S/D and the arrows) as a full deflection. The two are never added together: the one
/// that changed last wins, and while it reads zero the other one counts. A key and a finger
/// changing in the same frame go to the finger, as touch is the primary control.

#include <glm/vec2.hpp>

namespace engine::input {
class Input;
}  // namespace engine::input

namespace parkour {

class MoveInputPZ {
public:
    /// The movement keys held now, as a direction of length 1 (or zero).
    static glm::vec2 KeyDirection(const engine::input::Input& input);

    /// This frame's move input from the held keys' direction and the joystick's input;
    /// call once per frame.
    glm::vec2 Choose(glm::vec2 keys, glm::vec2 joystick);
    /// The same, reading the keys from `input` (none: the joystick alone).
    glm::vec2 Read(const engine::input::Input* input, glm::vec2 joystick);

    /// True when the keys are the source that changed last.
    bool KeysLead() const { return keysLead_; }

private:
    glm::vec2 lastKeys_{0.f};
    glm::vec2 lastJoystick_{0.f};
    bool keysLead_ = false;
};

}  // namespace parkour
