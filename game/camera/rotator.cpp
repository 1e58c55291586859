/*
 * Turns drags into a yaw on this pivot and a pitch on its child, the follow target. UpdateInput
 * only changes targetAngle; Update applies it, after easing the child toward cftTargetPos.
 * Rotation therefore lands in one step while position glides. Start has to run before drags count,
 * as rotateStrength is zero until then.
 */
#include "camera/rotator.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/time.h"

namespace parkour {
namespace {

constexpr float kMinLength = 0.00001f;

// fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
float Wrap360(float degrees) {
    const float wrapped = std::fmod(degrees, 360.f);
    return wrapped < 0.f ? wrapped + 360.f : wrapped;
}

}  // namespace

void RotatorPZ::Start() {
    rotateStrength = baseRotateStrength + rotateStrengthRange;
    isTPS = true;
    targetAngle = GetTransform().EulerAngles();
    cftTargetPos = normalCftPos;
}

void RotatorPZ::Update() {
    StepFollowTarget();
    UpdateRotation();
}

void RotatorPZ::StepFollowTarget() {
    engine::Transform* target = cft.Get();
    if (!target) return;
    // At speed 5 a 0.02 s frame covers a tenth of the remaining distance. A 0.3 s frame would give
    // 1.5, and the clamp to 1 stops it overshooting.
    const float t = std::clamp(GetTime().deltaTime * cftUpdateSpeed, 0.f, 1.f);
    const glm::vec3 local = target->LocalPosition();
    target->SetLocalPosition(local + (cftTargetPos - local) * t);
}

void RotatorPZ::SetAngleX(float angle) {
    engine::Transform* target = cft.Get();
    if (!target) return;
    const glm::vec3 euler = target->LocalEulerAngles();
    target->SetLocalEulerAngles({angle, euler.y, euler.z});
}

// The ladder position wins when both flags are set.
void RotatorPZ::UpdateClimbState(bool isClimbLadder, bool isClimbing) {
    cftTargetPos = isClimbLadder ? climbLadderCftPos : isClimbing ? climbCftPos : normalCftPos;
    StepFollowTarget();
}

float RotatorPZ::ClampPitch(float pitch) const {
    return pitch < minAngleX ? minAngleX : std::min(pitch, MaxAngle());
}

void RotatorPZ::UpdateInput(const glm::vec2& input) {
    if (glm::length(input) < kMinLength) return;
    targetAngle.y += input.x * rotateStrength;
    // Positive y lowers the pitch: at strength 0.2, a y of 50 takes 10 degrees off, down to
    // minAngleX at most.
    targetAngle.x = ClampPitch(targetAngle.x - input.y * rotateStrength);
}

void RotatorPZ::UpdateRotation() {
    GetTransform().SetEulerAngles({0.f, targetAngle.y, 0.f});
    if (engine::Transform* target = cft.Get())
        target->SetLocalEulerAngles({targetAngle.x, 0.f, 0.f});
}

// A pivot facing straight up or down has no flat direction, so the zero vector gives yaw 0 instead
// of a division by zero. The target pitch is left as it was.
void RotatorPZ::Refocus(bool smooth) {
    glm::vec3 forward = GetTransform().Forward();
    forward.y = 0.f;
    const float length = glm::length(forward);
    forward = length >= kMinLength ? forward / length : glm::vec3(0.f);
    // +Z is forward and +X right, so the yaw of (x, z) is atan2(x, z).
    targetAngle.y = Wrap360(glm::degrees(std::atan2(forward.x, forward.z)));
    if (!smooth) GetTransform().SetEulerAngles({0.f, targetAngle.y, 0.f});
}

}  // namespace parkour
