/*
 * Turns anchors, pivot and size delta into a rectangle around the object's origin, and keeps the
 * Transform's local position in step with them. Place supplies the parent's rectangle and Drive
 * imposes a size instead; whichever ran last decides what GetRect returns. The position itself
 * lives in the Transform, while anchorReference_ remembers the point the anchored position is
 * measured from. Changes to the layout inputs raise a per-thread epoch, so a reader can compare
 * numbers to notice them. The free functions at the end carry screen points onto the rectangle's
 * plane and back.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace detail {
namespace {
thread_local std::uint64_t layoutEpoch = 1;
thread_local std::uint64_t hierarchyEpoch = 1;
}  // namespace

std::uint64_t LayoutEpoch() {
    return layoutEpoch;
}
void BumpLayoutEpoch() {
    ++layoutEpoch;
}
std::uint64_t HierarchyEpoch() {
    return hierarchyEpoch;
}
void BumpHierarchyEpoch() {
    ++hierarchyEpoch;
}
}  // namespace detail

// ---- RectTransform ---------------------------------------------------------------------

void RectTransform::SetAnchorMin(glm::vec2 anchor) {
    // An equal value returns before the epoch moves, so repeating a setter each frame does not
    // count as a layout change.
    if (anchor == anchorMin_) return;
    anchorMin_ = anchor;
    FollowAnchorReference();
    detail::BumpLayoutEpoch();
}

void RectTransform::SetAnchorMax(glm::vec2 anchor) {
    if (anchor == anchorMax_) return;
    anchorMax_ = anchor;
    FollowAnchorReference();
    detail::BumpLayoutEpoch();
}

// Each call shifts the local position by its own part of the move, and the two shifts add up to
// the whole change.
void RectTransform::SetAnchor(glm::vec2 anchor) {
    SetAnchorMin(anchor);
    SetAnchorMax(anchor);
}

void RectTransform::SetPivot(glm::vec2 pivot) {
    if (pivot == pivot_) return;
    pivot_ = pivot;
    FollowAnchorReference();
    detail::BumpLayoutEpoch();
}

// The anchor reference does not depend on the size delta, so the position needs no correction
// here.
void RectTransform::SetSizeDelta(glm::vec2 sizeDelta) {
    if (sizeDelta == sizeDelta_) return;
    sizeDelta_ = sizeDelta;
    detail::BumpLayoutEpoch();
}

// Derived from the Transform on each call, so a direct move of the Transform shows up here at
// once.
glm::vec2 RectTransform::AnchoredPosition() const {
    return glm::vec2(GetTransform().LocalPosition()) - anchorReference_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    Transform& transform = GetTransform();
    const glm::vec2 local = anchorReference_ + position;
    transform.SetLocalPosition({local.x, local.y, transform.LocalPosition().z});
}

Rect RectTransform::GetRect() const {
    // A driven rectangle is centred on the origin; its anchors, pivot and size delta have no say.
    if (driven_) return {-0.5f * drivenSize_, drivenSize_};
    // With a parent 200 wide, anchors 0 and 1 and a size delta of -20, the width is 200 * 1 - 20 =
    // 180; a pivot of 0.5 then puts the left edge at -90.
    const glm::vec2 size = parentRect_.size * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_ * size, size};
}

// Corner order is min/min, min/max, max/max, max/min: once around the rectangle, so neighbours in
// the array share an edge.
std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    const Rect rect = GetRect();
    const glm::vec2 max = rect.Max();
    const Transform& transform = GetTransform();
    return {transform.TransformPoint({rect.min.x, rect.min.y, 0.f}),
            transform.TransformPoint({rect.min.x, max.y, 0.f}),
            transform.TransformPoint({max.x, max.y, 0.f}),
            transform.TransformPoint({max.x, rect.min.y, 0.f})};
}

// The axis-aligned bounds of the four corners in the root canvas's space, measured from that
// canvas's minimum corner. A rotated rectangle therefore gives a larger box than its own size.
// Without a canvas above, the result is the local rectangle instead.
Rect RectTransform::CanvasRect() const {
    const Canvas* canvas = GetGameObject().GetComponentInParent<Canvas>();
    if (!canvas) return GetRect();
    const Canvas* root = canvas->RootCanvas();
    const Transform& rootTransform = root->GetTransform();
    const Rect rootRect = RectTransform::Of(root->GetGameObject()).GetRect();
    glm::vec2 low(std::numeric_limits<float>::max());
    // lowest() is the most negative float; min() would be the smallest positive one, and corners
    // at negative coordinates would never set the high side.
    glm::vec2 high(std::numeric_limits<float>::lowest());
    for (const glm::vec3& corner : WorldCorners()) {
        const glm::vec2 local(rootTransform.InverseTransformPoint(corner));
        low = glm::min(low, local);
        high = glm::max(high, local);
    }
    return {low - rootRect.min, high - low};
}

void RectTransform::Awake() {
    if (GetComponent<RectTransform>() != this)
        Log::Error("\"" + Name() +
                   "\" has a rectangle transform already; the one added later is not used");
}

void RectTransform::OnEnable() {
    detail::BumpLayoutEpoch();
}

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
    return *object.AddComponent<RectTransform>();
}

// The pivot's point inside the anchor box, in the parent's space. With a parent from -100 to 100,
// anchors 0.25 and 0.75 and pivot 0, the box runs from -50 to 50 and the reference is -50.
glm::vec2 RectTransform::AnchorReference() const {
    const glm::vec2 boxMin = parentRect_.min + anchorMin_ * parentRect_.size;
    const glm::vec2 boxMax = parentRect_.min + anchorMax_ * parentRect_.size;
    return boxMin + (boxMax - boxMin) * pivot_;
}

// Moves the local position by as much as the reference moved, which leaves AnchoredPosition
// unchanged: when the reference goes from 0 to 50, a local x of 10 becomes 60 and the anchored x
// stays 10.
void RectTransform::FollowAnchorReference() {
    const glm::vec2 reference = AnchorReference();
    if (reference == anchorReference_) return;
    Transform& transform = GetTransform();
    glm::vec3 local = transform.LocalPosition();
    local.x += reference.x - anchorReference_.x;
    local.y += reference.y - anchorReference_.y;
    anchorReference_ = reference;
    transform.SetLocalPosition(local);
}

void RectTransform::Place(const Rect& parentRect) {
    driven_ = false;
    laidOut_ = true;
    parentRect_ = parentRect;
    // One placement keeps the local position and takes the new reference as it is, so here the
    // anchored position changes instead.
    if (keepLocalPosition_) {
        keepLocalPosition_ = false;
        anchorReference_ = AnchorReference();
        return;
    }
    FollowAnchorReference();
}

void RectTransform::Drive(glm::vec2 size) {
    driven_ = true;
    laidOut_ = true;
    keepLocalPosition_ = false;
    drivenSize_ = size;
    parentRect_ = {};
    // With a zero reference the anchored position equals the local position.
    anchorReference_ = glm::vec2(0.f);
}

void RectTransform::KeepLocalPositionOnNextPlace() {
    // Ignored before the first Place or Drive, so the first placement still shifts the position by
    // its anchor reference.
    if (laidOut_) keepLocalPosition_ = true;
}

// ---- Screen points ---------------------------------------------------------------------

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec3& worldPoint) {
    const Transform& transform = rect.GetTransform();
    const glm::vec3 planePoint = transform.Position();
    const glm::vec3 normal = transform.Forward();
    // An overlay canvas's world space is screen pixels: look at it straight along +Z, from
    // either side.
    Ray ray;
    if (camera) {
        ray = camera->ScreenPointToRay(screenPoint);
    } else {
        ray.origin = {screenPoint.x, screenPoint.y, 0.f};
        ray.direction = {0.f, 0.f, 1.f};
    }
    const float facing = glm::dot(normal, ray.direction);
    // A ray almost parallel to the plane has no usable crossing, and dividing by so small a number
    // would throw the point far away.
    if (std::abs(facing) < 1e-6f) return false;
    const float distance = glm::dot(planePoint - ray.origin, normal) / facing;
    // Behind a camera is a miss, but without one a negative distance is valid: the ray starts at z
    // = 0, so an unrotated rectangle at z = -5 is met at distance -5.
    if (!std::isfinite(distance) || (camera && distance < 0.f)) return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        const Camera* camera, glm::vec2& localPoint) {
    glm::vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    localPoint = glm::vec2(rect.GetTransform().InverseTransformPoint(world));
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                  const Camera* camera) {
    glm::vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.GetRect().Contains(local);
}

glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& worldPoint) {
    if (!camera) return glm::vec2(worldPoint);
    return glm::vec2(camera->WorldToScreenPoint(worldPoint));
}

}  // namespace engine::ui
