/*
 * Turns the held keys into a direction, then picks between it and the joystick by comparing both
 * with the values remembered from the previous call. Each Choose call overwrites that memory, so a
 * second call in one frame sees no change.
 */
#include "controls/move_input.h"

#include <glm/geometric.hpp>

#include "engine/input.h"

namespace parkour {
namespace {

constexpr float kMinLength = 0.00001f;

bool IsZero(glm::vec2 v) {
    return glm::length(v) < kMinLength;
}

}  // namespace

glm::vec2 MoveInputPZ::KeyDirection(const engine::input::Input& input) {
    using engine::input::Key;
    const auto held = [&input](Key a, Key b) { return input.GetKey(a) || input.GetKey(b); };
    const glm::vec2 keys(static_cast<float>(held(Key::D, Key::RightArrow)) -
                             static_cast<float>(held(Key::A, Key::LeftArrow)),
                         static_cast<float>(held(Key::W, Key::UpArrow)) -
                             static_cast<float>(held(Key::S, Key::DownArrow)));
    // Opposite keys cancel to zero, which normalize would turn into NaN; W with D gives (1, 1),
    // scaled to about (0.71, 0.71).
    return IsZero(keys) ? glm::vec2(0.f) : glm::normalize(keys);
}

glm::vec2 MoveInputPZ::Choose(glm::vec2 keys, glm::vec2 joystick) {
    const bool keysChanged = keys != lastKeys_;
    const bool joystickChanged = joystick != lastJoystick_;
    lastKeys_ = keys;
    lastJoystick_ = joystick;
    // A change to zero never takes the lead, so letting go of a key cannot take control from a
    // held joystick.
    if (joystickChanged && !IsZero(joystick)) {
        keysLead_ = false;
    } else if (keysChanged && !IsZero(keys)) {
        keysLead_ = true;
    }
    const glm::vec2 leader = keysLead_ ? keys : joystick;
    return IsZero(leader) ? (keysLead_ ? joystick : keys) : leader;
}

glm::vec2 MoveInputPZ::Read(const engine::input::Input* input, glm::vec2 joystick) {
    return Choose(input ? KeyDirection(*input) : glm::vec2(0.f), joystick);
}

}  // namespace parkour
