#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "bullet_parts.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace engine {

using namespace physics_detail;

namespace {

/// Normals tilted less than this from the horizontal count as sides.
constexpr float kSideNormalY = 0.05f;
/// A move is cut into at most this many pieces; beyond, pieces grow longer.
constexpr int kMaxSubSteps = 256;

CollisionFlags SideOf(const glm::vec3& normal) {
    if (normal.y > kSideNormalY) return CollisionFlags::Below;
    if (normal.y < -kSideNormalY) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}

}  // namespace

void CharacterController::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void CharacterController::SetSlopeLimit(float degrees) {
    slopeLimit_ = std::isfinite(degrees) ? std::clamp(degrees, 0.f, 90.f) : slopeLimit_;
}

float CharacterController::MaxSubStep() const {
    const auto* capsule = static_cast<const btCapsuleShape*>(body_->shape.shape.get());
    return std::max(0.05f, static_cast<float>(capsule->getRadius()));
}

CollisionFlags CharacterController::Move(const glm::vec3& displacement) {
    flags_ = CollisionFlags::None;
    velocity_ = glm::vec3(0.f);
    if (!world_) return flags_;
    if (!IsFinite(displacement)) {
        Log::Error("CharacterController on \"" + Name() + "\": move refused, not finite");
        return flags_;
    }
    // A teleport or a new height since the last move is taken in first.
    world_->SyncCollider(*this);
    const glm::vec3 start = ToGlm(body_->object->getWorldTransform().getOrigin());
    const float length = glm::length(displacement);
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(length / MaxSubStep())), 1, kMaxSubSteps);
    const glm::vec3 piece = displacement / static_cast<float>(pieces);
    glm::vec3 position = start;
    CollisionFlags flags = CollisionFlags::None;
    for (int i = 0; i < pieces; ++i) position = SlideOnce(position, piece, flags);

    const glm::vec3 moved = position - start;
    Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + moved);
    world_->SyncCollider(*this);
    const float delta = GetTime().deltaTime;
    velocity_ = delta > 0 ? moved / delta : glm::vec3(0.f);
    flags_ = flags;
    return flags_;
}

glm::vec3 CharacterController::SlideOnce(glm::vec3 position, glm::vec3 motion,
                                         CollisionFlags& flags) {
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        if (glm::dot(motion, motion) < 1e-12f) break;
        const std::optional<SweepHit> hit = world_->SweepController(*this, position, position + motion);
        if (!hit) {
            position += motion;
            break;
        }
        position += motion * hit->fraction + hit->normal * kSkinWidth;
        flags = flags | SideOf(hit->normal);
        motion = SlideAlong(motion * (1.f - hit->fraction), hit->normal);
    }
    return position;
}

glm::vec3 CharacterController::SlideAlong(const glm::vec3& motion, const glm::vec3& normal) const {
    glm::vec3 slide = motion - normal * glm::dot(motion, normal);
    const bool tooSteep =
        normal.y < std::cos(glm::radians(slopeLimit_)) && normal.y > -kSideNormalY;
    if (tooSteep && slide.y > std::max(motion.y, 0.f)) {
        // Sliding up a wall or a slope too steep to walk: it blocks like an upright wall, so
        // the capsule keeps its own rise or fall and gains no height from the surface.
        glm::vec3 flat(normal.x, 0.f, normal.z);
        const float flatLength = glm::length(flat);
        if (flatLength > 1e-6f) {
            flat /= flatLength;
            slide = motion - flat * glm::dot(motion, flat);
        }
        slide.y = std::min(slide.y, std::max(motion.y, 0.f));
    }
    return slide;
}

}  // namespace engine
