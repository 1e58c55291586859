#pragma once
/// The camera rig's yaw pivot: drags turn it about the vertical axis and tilt its child, the
/// camera follow target, up and down within limits.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace parkour {

class RotatorPZ : public engine::Component {
public:
    RotatorPZ() { UseFrameHooks(engine::FrameHooks::Update); }

    /// Degrees per pixel of drag at the lowest strength.
    float baseRotateStrength = 0.1f;
    /// Degrees per pixel added at full strength.
    float rotateStrengthRange = 0.1f;
    /// Held; read by nothing.
    float rotateSpeed = 0.f;
    /// Rate at which the follow target moves toward its target local position, per second.
    float cftUpdateSpeed = 5.f;
    /// Lowest pitch, and the highest in third- and first-person view, degrees.
    float minAngleX = -30.f;
    float maxAngleXTPS = 60.f;
    float maxAngleXFPS = 80.f;
    /// The camera follow target (the pitch child); may be empty.
    engine::Ref<engine::Transform> cft;
    /// Local positions of the follow target: normal, on a ladder, on a ledge.
    glm::vec3 normalCftPos{0.f, 1.6f, 0.f};
    glm::vec3 climbLadderCftPos{0.f, 1.6f, 0.f};
    glm::vec3 climbCftPos{0.f, 1.6f, 0.f};
    /// x = pitch, y = yaw, degrees.
    glm::vec3 targetAngle{0.f};
    /// Local position the follow target moves toward.
    glm::vec3 cftTargetPos{0.f};
    /// Current degrees per pixel.
    float rotateStrength = 0.f;
    /// View mode for the pitch limit.
    bool isTPS = true;

    float MaxAngle() const { return isTPS ? maxAngleXTPS : maxAngleXFPS; }
    engine::Transform* CFT() const { return cft.Get(); }

    /// Applies one drag delta in screen pixels; a zero delta changes nothing.
    void UpdateInput(const glm::vec2& input);
    /// Sets the pivot's world rotation to the target yaw and the follow target's local
    /// rotation to the target pitch.
    void UpdateRotation();
    /// Takes the target yaw from the pivot's facing; without `smooth` turns the pivot there now.
    void Refocus(bool smooth);
    void ToggleView(bool isThirdPerson) { isTPS = isThirdPerson; }

    void Start() override;
    void Update() override;

private:
    float ClampPitch(float pitch) const;
};

}  // namespace parkour
