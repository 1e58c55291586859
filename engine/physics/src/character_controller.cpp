/*
 * Moves a capsule by sweeping it through the collision world and sliding it along what it hits.
 * Move cuts a displacement into pieces and hands each to MovePiece, which slides first and tries a
 * step up only when something low held the slide back. The sweeps work on a plain position of the
 * capsule's centre; the transform is written once, after the last piece. Contact flags gathered on
 * the way tell later pieces whether the capsule is grounded. The shape in body_ exists only while
 * the collider is in a world, so the helpers that read it rely on Move having checked world_.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "bullet_parts.h"
#include "engine/assert.h"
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

// Does not look at the slope limit: an 80 degree slope has a normal with y about 0.17 and counts
// as Below, although it may be too steep to walk.
CollisionFlags SideOf(const glm::vec3& normal) {
    if (normal.y > kSideNormalY) return CollisionFlags::Below;
    if (normal.y < -kSideNormalY) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}

}  // namespace

void CharacterController::SetHeight(float height) {
    if (!ENGINE_ASSERT(IsLength(height),
                       "CharacterController::SetHeight: the height is negative or not finite"))
        return;
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    if (!ENGINE_ASSERT(IsLength(radius) && radius > 0.f,
                       "CharacterController::SetRadius: the radius is not above 0 or not finite"))
        return;
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void CharacterController::SetSlopeLimit(float degrees) {
    // A value that is not finite keeps the limit in force. Others are clamped, so 120 becomes 90,
    // at which even upright walls count as walkable.
    slopeLimit_ = std::isfinite(degrees) ? std::clamp(degrees, 0.f, 90.f) : slopeLimit_;
}

void CharacterController::SetStepOffset(float metres) {
    if (!ENGINE_ASSERT(IsLength(metres),
                       "CharacterController::SetStepOffset: the step is negative or not finite"))
        return;
    stepOffset_ = metres;
}

bool CharacterController::Walkable(const glm::vec3& normal) const {
    // The normal's y is the cosine of the slope's angle, so a limit of 45 asks for about 0.7071.
    // The small allowance keeps a slope built exactly at the limit walkable despite rounding.
    return normal.y >= std::cos(glm::radians(slopeLimit_)) - 1e-4f;
}

float CharacterController::MaxSubStep() const {
    const auto* capsule = static_cast<const btCapsuleShape*>(body_->shape.shape.get());
    return std::max(0.05f, static_cast<float>(capsule->getRadius()));
}

CollisionFlags CharacterController::Move(const glm::vec3& displacement) {
    const bool wasGrounded = IsGrounded();
    flags_ = CollisionFlags::None;
    velocity_ = glm::vec3(0.f);
    // Outside a world there is no body_ to sweep, so the move is dropped, with the flags and
    // velocity already cleared.
    if (!world_) return flags_;
    if (!IsFinite(displacement)) {
        Log::Error("CharacterController on \"" + Name() + "\": move refused, not finite");
        return flags_;
    }
    // A teleport or a new height since the last move is taken in first.
    world_->SyncCollider(*this);
    const glm::vec3 start = ToGlm(body_->object->getWorldTransform().getOrigin());
    const float length = glm::length(displacement);
    // With a radius of 0.3, a move of 1 gives ceil(3.33) = 4 pieces of 0.25. The lower bound of 1
    // keeps a zero move from dividing by zero.
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(length / MaxSubStep())), 1, kMaxSubSteps);
    const glm::vec3 piece = displacement / static_cast<float>(pieces);
    glm::vec3 position = start;
    CollisionFlags flags = CollisionFlags::None;
    for (int i = 0; i < pieces; ++i) {
        // Touching ground in one piece counts for the rest of the move, so a step can still be
        // climbed in a later piece.
        const bool grounded = wasGrounded || HasFlags(flags, CollisionFlags::Below);
        position = MovePiece(position, piece, grounded, flags);
    }

    // The sweeps follow the capsule's centre, which may lie off the object's position, so only the
    // difference is carried over to the transform.
    const glm::vec3 moved = position - start;
    Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + moved);
    world_->SyncCollider(*this);
    const float delta = GetTime().deltaTime;
    // Taken from the distance really covered, so a blocked move reports less than was asked. A
    // frame of zero length gives zero.
    velocity_ = delta > 0 ? moved / delta : glm::vec3(0.f);
    flags_ = flags;
    return flags_;
}

float CharacterController::CentreHeight() const {
    const auto* capsule = static_cast<const btCapsuleShape*>(body_->shape.shape.get());
    return static_cast<float>(capsule->getHalfHeight() + capsule->getRadius());
}

glm::vec3 CharacterController::MovePiece(const glm::vec3& position, const glm::vec3& motion,
                                         bool grounded, CollisionFlags& flags) {
    CollisionFlags slideFlags = CollisionFlags::None;
    float lowestBlock = std::numeric_limits<float>::infinity();
    const glm::vec3 slid = SlideOnce(position, motion, slideFlags, &lowestBlock);
    grounded = grounded || HasFlags(slideFlags, CollisionFlags::Below);
    const glm::vec3 horizontal(motion.x, 0.f, motion.z);
    const float wanted = glm::length(horizontal);
    // Steps are for walking: not while rising, in the air or standing still, and only when
    // something low enough to step onto was in the way.
    const float feet = position.y - CentreHeight();
    // lowestBlock stays infinite when the slide met nothing too steep to walk, which fails the
    // last test. With feet at 0 and a step of 0.3, a block touched at 0.25 may be stepped onto,
    // while one touched at 0.6 may not.
    const bool mayStep = stepOffset_ > kSkinWidth && grounded && motion.y <= 0 && wanted > 1e-5f &&
                         lowestBlock - feet <= stepOffset_ + kSkinWidth;
    // Dividing by wanted is sound only because mayStep has already ruled out a length near zero.
    if (mayStep && glm::dot(slid - position, horizontal / wanted) < wanted - 1e-4f) {
        glm::vec3 stepped;
        CollisionFlags stepFlags = CollisionFlags::None;
        if (TryStep(position, motion, slid, stepped, stepFlags)) {
            flags = flags | stepFlags;
            return stepped;
        }
    }
    flags = flags | slideFlags;
    return slid;
}

// Goes up, along and down again from the piece's start, not from where the slide ended. stepped
// and flags are written only on success, so a refusal leaves the caller's slide standing.
bool CharacterController::TryStep(const glm::vec3& position, const glm::vec3& motion,
                                  const glm::vec3& blocked, glm::vec3& stepped,
                                  CollisionFlags& flags) {
    const glm::vec3 horizontal(motion.x, 0.f, motion.z);
    glm::vec3 at = position;
    SweepStraight(at, {0.f, stepOffset_, 0.f});
    const float lifted = at.y - position.y;
    if (lifted <= kSkinWidth) return false;  // a ceiling right above
    CollisionFlags alongFlags = CollisionFlags::None;
    at = SlideOnce(at, horizontal, alongFlags);
    // Drops by the height really gained, which a ceiling may have cut short, plus the piece's own
    // fall: lifted 0.3 with motion.y -0.1 searches 0.4 down.
    const std::optional<SweepHit> ground =
        SweepStraight(at, {0.f, -(lifted + std::max(0.f, -motion.y)), 0.f});
    if (!ground || !CanStandOn(*ground, at)) return false;
    // What it lands on must be no higher than a step above its feet (the round bottom would
    // otherwise add to the step).
    if (ground->point.y - (position.y - CentreHeight()) > stepOffset_ + kSkinWidth) return false;
    const glm::vec3 direction = horizontal / glm::length(horizontal);
    if (glm::dot(at - blocked, direction) <= 1e-4f) return false;  // got no further
    stepped = at;
    flags = (alongFlags & (CollisionFlags::Sides | CollisionFlags::Above)) | CollisionFlags::Below;
    return true;
}

std::optional<SweepHit> CharacterController::SweepStraight(glm::vec3& position,
                                                           const glm::vec3& motion) {
    std::optional<SweepHit> hit = world_->SweepController(*this, position, position + motion);
    // After a hit the capsule is set off the surface by the skin width, along the normal, to leave
    // a gap for the next sweep.
    position += hit ? motion * hit->fraction + hit->normal * kSkinWidth : motion;
    return hit;
}

bool CharacterController::CanStandOn(const SweepHit& hit, const glm::vec3& center) {
    if (Walkable(hit.normal)) return true;
    if (hit.normal.y <= kSideNormalY) return false;
    // The rim of a ledge gives a tilted normal; the ledge's own top decides, found just
    // inside the rim.
    glm::vec3 inward = hit.point - center;
    inward.y = 0.f;
    const float inwardLength = glm::length(inward);
    if (inwardLength <= 1e-5f) return false;
    // Starts 0.02 beyond the contact, away from the capsule's axis, and 0.05 above it, so it
    // begins over the ledge's top and not on its edge.
    const glm::vec3 probe = hit.point + inward / inwardLength * 0.02f + glm::vec3(0, 0.05f, 0);
    const std::optional<glm::vec3> top = world_->GroundNormalBelow(*this, probe, 0.1f);
    return top && Walkable(*top);
}

glm::vec3 CharacterController::SlideOnce(glm::vec3 position, glm::vec3 motion,
                                         CollisionFlags& flags, float* lowestBlock) {
    // Each hit uses up one sweep and bends what is left of the motion; anything remaining after
    // kMaxSweeps is dropped, so a tight corner cannot loop forever.
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        if (glm::dot(motion, motion) < 1e-12f) break;
        const std::optional<SweepHit> hit =
            world_->SweepController(*this, position, position + motion);
        if (!hit) {
            position += motion;
            break;
        }
        position += motion * hit->fraction + hit->normal * kSkinWidth;
        flags = flags | SideOf(hit->normal);
        if (lowestBlock && !Walkable(hit->normal))
            *lowestBlock = std::min(*lowestBlock, hit->point.y);
        motion = SlideAlong(motion * (1.f - hit->fraction), hit->normal);
    }
    return position;
}

glm::vec3 CharacterController::SlideAlong(const glm::vec3& motion, const glm::vec3& normal) const {
    glm::vec3 slide = motion - normal * glm::dot(motion, normal);
    const bool tooSteep =
        normal.y < std::cos(glm::radians(slopeLimit_)) && normal.y > -kSideNormalY;
    // With a limit of 45, motion (1, 0, 0) against a 60 degree slope with normal (-0.87, 0.5, 0)
    // first slides to about (0.25, 0.43, 0). That gains height, so the flattened normal (-1, 0, 0)
    // is used instead and the motion becomes zero.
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
