#pragma once
/// The camera rig's yaw pivot: drags turn it about the vertical axis and tilt its child, the
/// camera follow target, up and down within limits.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace parkour {

/// Pitch limits as a record; read by nothing.
struct CameraRotatorConfig {
    float MinAngleX = 0.f;
    float MaxAngleX = 0.f;
};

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
    /// Sets the target pitch, clamped as a drag clamps it.
    void SetTargetAngleX(float angle) { targetAngle.x = ClampPitch(angle); }
    /// Sets the follow target's local pitch at once, keeping its yaw and roll; nothing
    /// without a follow target.
    void SetAngleX(float angle);
    /// Picks the follow target's local position for climbing a ladder, climbing a ledge or
    /// neither, and takes one smoothing step toward it.
    void UpdateClimbState(bool isClimbLadder, bool isClimbing);
    /// Degrees per pixel between the base strength (0) and full strength (1).
    void UpdateRotateStrength(float percent) {
        rotateStrength = baseRotateStrength + rotateStrengthRange * percent;
    }

    void Start() override;
    void Update() override;

private:
    float ClampPitch(float pitch) const;
    /// Moves the follow target part of the way to `cftTargetPos`: Δt × `cftUpdateSpeed` of it.
    void StepFollowTarget();
};

}  // namespace parkour
