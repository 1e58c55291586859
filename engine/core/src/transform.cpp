/*
 * Stores each object's local position, rotation and scale and derives its world pose on demand.
 * Setters change the local values and mark the object and its descendants stale; readers refresh
 * the parent chain first and then cache the result. World-space setters convert through the parent
 * into local values, so the local pose is the only source of truth. The inverse matrix has its own
 * stale flag and is built only when asked for. Reparenting and sibling order work on the owning
 * lists held by the parent object or the scene.
 */
#include "engine/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace engine {
namespace {

constexpr glm::vec3 kRight{1, 0, 0};
constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::vec3 kForward{0, 0, 1};

// Brings an angle into 0 up to, but not including, 360: -30 gives 330 and 725 gives 5. Values
// within 1e-4 of a full turn become 0, because a tiny negative such as -1e-8 rounds to exactly 360
// when 360 is added.
float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.f);
    if (wrapped < 0) wrapped += 360.f;
    if (wrapped >= 360.f - 1e-4f) wrapped = 0;
    return wrapped;
}

bool HasNaN(const glm::vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
bool HasNaN(const glm::quat& q) {
    return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}

// Assigns and reports whether the value changed, so equal writes leave the cache valid.
template <class T>
bool Assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

using ObjectList = std::vector<std::unique_ptr<GameObject>>;

ObjectList::iterator FindObject(ObjectList& list, const GameObject& object) {
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& entry) { return entry.get() == &object; });
}

// A zero scale squashes an axis flat; mapping back onto it gives 0 rather than infinities.
glm::vec3 ReciprocalOrZero(const glm::vec3& scale) {
    // Scale (2, 0, 4) gives (0.5, 0, 0.25).
    glm::vec3 reciprocal{0.f};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(scale[axis]) > 1e-12f) reciprocal[axis] = 1.f / scale[axis];
    }
    return reciprocal;
}

// Inverse of translate * rotate * scale: scale^-1 * rotate^T * translate^-1.
glm::mat4 InverseOfTrs(const glm::vec3& position, const glm::quat& rotation,
                       const glm::vec3& scale) {
    // The transpose equals the inverse only for a unit quaternion, which the rotation setters
    // guarantee by normalising.
    glm::mat3 m = glm::transpose(glm::mat3_cast(rotation));
    const glm::vec3 reciprocal = ReciprocalOrZero(scale);
    // Multiplying each column by the whole vector scales the rows, which puts scale^-1 on the left
    // of the rotation.
    for (int column = 0; column < 3; ++column) m[column] *= reciprocal;
    glm::mat4 inverse(m);
    // With position (10, 0, 0), no rotation and scale 2 this column is (-5, 0, 0), so x = 14 maps
    // to 14 * 0.5 - 5 = 2.
    inverse[3] = glm::vec4(-(m * position), 1.f);
    return inverse;
}

// parent * (translate * rotate * scale) for a parent whose bottom row is 0 0 0 1, as every
// pose matrix here is: three columns of rotation times scale, then the moved origin.
glm::mat4 ComposeAffine(const glm::mat4& parent, const glm::vec3& position,
                        const glm::quat& rotation, const glm::vec3& scale) {
    const glm::mat3 turn = glm::mat3_cast(rotation);
    glm::mat4 out;
    for (int column = 0; column < 3; ++column) {
        const glm::vec3 axis = turn[column] * scale[column];
        out[column] = parent[0] * axis.x + parent[1] * axis.y + parent[2] * axis.z;
    }
    // parent[3] is added here only: a position is moved by the parent's origin, while the axes
    // above are directions.
    out[3] = parent[0] * position.x + parent[1] * position.y + parent[2] * position.z + parent[3];
    return out;
}

}  // namespace

// The product applies from right to left: roll about Z first, then pitch about X, then yaw about
// Y. QuatToEuler undoes exactly this order.
glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

// Gives one of several angle sets for the same rotation. Pitch comes from asin and so lies within
// 90 degrees of level before wrapping: (120, 0, 0) reads back as (60, 180, 180).
glm::vec3 QuatToEuler(const glm::quat& rotation) {
    // Inverse of Y * X * Z: read pitch from the rotated forward's height, then yaw and roll.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can push the value just past 1, where asin would return NaN.
    const float sinPitch = glm::clamp(-m[2][1], -1.f, 1.f);
    float pitch = std::asin(sinPitch);
    float yaw = 0;
    float roll = 0;
    if (std::abs(sinPitch) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Facing almost straight up or down (from about 89.2 degrees), yaw and roll turn about the
        // same axis and cannot be told apart. Roll stays 0 and yaw takes the whole turn: pitch 90,
        // yaw 50, roll 20 reads back as (90, 30, 0).
        yaw = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapDegrees(glm::degrees(pitch)), WrapDegrees(glm::degrees(yaw)),
            WrapDegrees(glm::degrees(roll))};
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    // A NaN is refused and the old value kept; once stored it would spread to the world pose of
    // every descendant. It also never equals itself, so Assign would report a change on each
    // write.
    if (!ENGINE_ASSERT(!HasNaN(position), "SetLocalPosition: the position is NaN")) return;
    if (Assign(localPosition_, position)) MarkWorldPoseStale();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    if (!ENGINE_ASSERT(!HasNaN(rotation), "SetLocalRotation: the rotation is NaN")) return;
    // Normalised before the comparison, so a scaled copy of the current rotation can count as
    // unchanged.
    if (Assign(localRotation_, glm::normalize(rotation))) MarkWorldPoseStale();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    if (!ENGINE_ASSERT(!HasNaN(scale), "SetLocalScale: the scale is NaN")) return;
    if (Assign(localScale_, scale)) MarkWorldPoseStale();
}

glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}

Transform* Transform::Parent() const {
    GameObject* parent = owner_.Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::MarkWorldPoseStale() {
    // Stopping here is correct because a stale transform has only stale descendants: refreshing a
    // child refreshes its parent first, so a fresh child cannot sit below a stale parent. Repeated
    // writes between two reads therefore cost one walk of the subtree.
    if (worldPoseStale_) return;
    worldPoseStale_ = true;
    worldToLocalStale_ = true;
    // Skips 0 when the counter wraps, so a bump never yields 0.
    if (++worldPoseVersion_ == 0) worldPoseVersion_ = 1;
    for (const auto& child : owner_.children_) child->transform_.MarkWorldPoseStale();
}

void Transform::RecomputeWorldPose() const {
    if (const Transform* parent = Parent()) {
        // The parent's cached values are read directly below, so they must be brought up to date
        // first; this repeats up to the root.
        parent->RefreshWorldPose();
        localToWorld_ =
            ComposeAffine(parent->localToWorld_, localPosition_, localRotation_, localScale_);
        // Local rotations are kept unit length, so the product drifts by rounding only; a
        // normalise per level would sit on the chain's critical path and cost a third more.
        worldRotation_ = parent->worldRotation_ * localRotation_;
        // A plain per-axis product that ignores rotation. Under a parent scaled (2, 1, 1), a child
        // turned 90 degrees about Y still reports 2 on x, though its own z axis is the stretched
        // one.
        lossyScale_ = parent->lossyScale_ * localScale_;
    } else {
        localToWorld_ = LocalMatrix();
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    worldPoseStale_ = false;
}

const glm::mat4& Transform::CachedWorldToLocal() const {
    // Needed even though the inverse does not use the world pose. If worldPoseStale_ stayed set,
    // the next change would return early from MarkWorldPoseStale and this inverse would wrongly
    // stay marked as fresh.
    RefreshWorldPose();
    if (worldToLocalStale_) {
        // Built from the local inverses rather than inverting the product, so each level costs
        // one multiply and a flattened (zero-scale) ancestor gives zeros instead of NaNs.
        const glm::mat4 localInverse = InverseOfTrs(localPosition_, localRotation_, localScale_);
        const Transform* parent = Parent();
        // The inverse of parent * local is local^-1 * parent^-1, hence this order.
        worldToLocal_ = parent ? localInverse * parent->CachedWorldToLocal() : localInverse;
        worldToLocalStale_ = false;
    }
    return worldToLocal_;
}

std::uint32_t Transform::WorldPoseVersion() const {
    // Only a fresh cache can go stale again, and going stale is what bumps the version.
    RefreshWorldPose();
    return worldPoseVersion_;
}

glm::mat4 Transform::LocalMatrix() const {
    const glm::mat3 rotation = glm::mat3_cast(localRotation_);
    glm::mat4 m(1.f);
    for (int axis = 0; axis < 3; ++axis)
        m[axis] = glm::vec4(rotation[axis] * localScale_[axis], 0.f);
    m[3] = glm::vec4(localPosition_, 1.f);
    return m;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    RefreshWorldPose();
    return localToWorld_;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    return CachedWorldToLocal();
}

glm::vec3 Transform::Position() const {
    RefreshWorldPose();
    return glm::vec3(localToWorld_[3]);
}

// Converts the world position into the parent's space: under an unrotated parent at (10, 0, 0)
// with scale 2, world (14, 0, 0) is stored as (2, 0, 0).
void Transform::SetPosition(const glm::vec3& position) {
    if (!ENGINE_ASSERT(!HasNaN(position), "SetPosition: the position is NaN")) return;
    const Transform* parent = Parent();
    // Stored as computed: a degenerate parent (scale 0) is content's doing, not the caller's.
    const glm::vec3 local = parent ? parent->InverseTransformPoint(position) : position;
    if (Assign(localPosition_, local)) MarkWorldPoseStale();
}

glm::quat Transform::Rotation() const {
    RefreshWorldPose();
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& rotation) {
    if (!ENGINE_ASSERT(!HasNaN(rotation), "SetRotation: the rotation is NaN")) return;
    const Transform* parent = Parent();
    // The world rotation is parent * local, so the parent's inverse goes on the left.
    const glm::quat local = parent ? glm::inverse(parent->Rotation()) * rotation : rotation;
    if (Assign(localRotation_, glm::normalize(local))) MarkWorldPoseStale();
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::LossyScale() const {
    RefreshWorldPose();
    return lossyScale_;
}

// The order is free, since each setter depends on the parent's pose and not on the other value.
// The second one finds the pose already stale and does not walk the children again.
void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::Forward() const {
    return Rotation() * kForward;
}
glm::vec3 Transform::Right() const {
    return Rotation() * kRight;
}
glm::vec3 Transform::Up() const {
    return Rotation() * kUp;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    RefreshWorldPose();
    return glm::vec3(localToWorld_ * glm::vec4(local, 1.f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(CachedWorldToLocal() * glm::vec4(world, 1.f));
}

// Applies rotation only. Scale and position are left out, so the vector keeps its length, unlike
// in TransformPoint.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return Rotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

// In self space the offset follows the object's axes but not its scale, so the distance is in
// world units either way.
void Transform::Translate(const glm::vec3& offset, bool selfSpace) {
    SetPosition(Position() + (selfSpace ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const glm::vec3& degrees, bool selfSpace) {
    const glm::quat delta = EulerToQuat(degrees);
    if (selfSpace) {
        // Multiplying on the right turns about the object's own axes, and the parent's rotation
        // cancels out. The other branch multiplies the world rotation on the left to turn about
        // the world axes.
        SetLocalRotation(localRotation_ * delta);
    } else {
        SetRotation(delta * Rotation());
    }
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 direction = target - Position();
    // A target at the object's own position gives no direction to normalise, so the rotation stays
    // as it is.
    if (glm::length(direction) < 1e-6f) return;
    // The left-handed variant points +Z at the target, which matches kForward.
    SetRotation(glm::quatLookAtLH(glm::normalize(direction), worldUp));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (Transform* parent = t->Parent()) t = parent;
    return *t;
}

int Transform::ChildCount() const {
    return static_cast<int>(owner_.Children().size());
}

Transform* Transform::GetChild(int index) const {
    const auto& children = owner_.Children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return &children[static_cast<std::size_t>(index)]->GetTransform();
}

// Walks a path such as "Arm/Hand" one child name at a time. An empty path gives this transform,
// and a name without a match gives null. The first child with a matching name is taken without
// backtracking: if two children are called "Arm" and only the second has a "Hand", the result is
// null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->owner_.Children()) {
            if (child->Name() == name) {
                next = &child->GetTransform();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        // The last name leaves an empty path, which ends the loop; so does a trailing slash, and
        // "Arm/" finds the same child as "Arm".
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// Starts at this transform itself, so it is true for itself. SetParent relies on that to refuse
// making an object its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->Parent()) {
        if (t == &ancestor) return true;
    }
    return false;
}

// The list that owns this object: the parent's children, or the scene's roots for an object
// without a parent. Null when it has neither.
Transform::Siblings* Transform::SiblingList() const {
    if (GameObject* parent = owner_.parent_) return &parent->children_;
    return owner_.scene_ ? &owner_.scene_->roots_ : nullptr;
}

int Transform::SiblingIndex() const {
    Siblings* siblings = SiblingList();
    if (!siblings) return 0;
    const auto it = FindObject(*siblings, owner_);
    return it == siblings->end() ? 0 : static_cast<int>(it - siblings->begin());
}

void Transform::SetSiblingIndex(int index) {
    Siblings* siblings = SiblingList();
    if (!siblings) return;
    const auto from = FindObject(*siblings, owner_);
    if (from == siblings->end()) return;
    // The object was found, so the list is not empty and the clamp range is valid.
    const int last = static_cast<int>(siblings->size()) - 1;
    const auto to = siblings->begin() + std::clamp(index, 0, last);
    if (to < from) {
        // Rotating shifts only the entries between the two places and keeps their order. In [A, B,
        // C, D], moving D to 1 gives [A, D, B, C].
        std::rotate(to, from, from + 1);
    } else {
        // Moving A to 2 in [A, B, C, D] gives [B, C, A, D]. When both places are equal, nothing
        // moves.
        std::rotate(from, from + 1, to + 1);
    }
}

void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void Transform::SetAsLastSibling() {
    // SetSiblingIndex clamps this to the last place.
    SetSiblingIndex(std::numeric_limits<int>::max());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* newParent = parent ? &parent->owner_ : nullptr;
    if (newParent == owner_.parent_) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Cannot make \"" + owner_.Name() + "\" a child of its own descendant \"" +
                   newParent->Name() + "\"");
        return;
    }
    // Fetched before detaching, because scene_ is cleared below and the old parent link is lost.
    Scene* scene = owner_.GetScene();
    Siblings* siblings = SiblingList();
    // Without a scene to root it in, the object would have no owner left.
    if (!siblings || (!newParent && !scene)) return;
    const auto it = FindObject(*siblings, owner_);
    if (it == siblings->end()) return;
    // The world pose is read while the old parent is still in place. Reading it also makes the
    // cache fresh, so MarkWorldPoseStale below really reaches the descendants and bumps their
    // versions where they were fresh.
    const glm::vec3 position = Position();
    const glm::quat rotation = Rotation();
    const glm::vec3 scale = LossyScale();

    // Ownership moves out before the erase; erasing a slot that still held the object would
    // destroy it, and this transform with it.
    std::unique_ptr<GameObject> holder = std::move(*it);
    siblings->erase(it);
    // Only roots carry a scene pointer. AddRoot sets it again when the object becomes a root.
    owner_.scene_ = nullptr;
    owner_.parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(holder));
    } else {
        scene->AddRoot(std::move(holder));
    }
    // Needed in both modes: even with unchanged local values, the world pose now depends on
    // another parent.
    MarkWorldPoseStale();

    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.f);
        // World scale 4 under a parent scale of -2 becomes 4 / 2 * -1 = -2. The lower bound avoids
        // dividing by zero; a parent axis of 0 gives 0, as its sign is 0. The result goes through
        // the local setter, so NaN is still refused.
        SetLocalScale(scale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) *
                      glm::sign(parentScale));
    }
    OnParentChanged();
}

void Transform::OnParentChanged() {
    // Every parent change ends here, with the object in its new place and its final pose:
    // the one spot to tell subsystems that follow the hierarchy.
    const GameObject* parent = owner_.parent_;
    // A root has no parent to switch it off, so it counts as being under an active one. This runs
    // before the notification, so subsystems are told after the active state has been refreshed.
    owner_.RefreshActiveInHierarchy(parent ? parent->ActiveInHierarchy() : true);
    owner_.GetEngine().NotifyObjectChanged(owner_, ObjectChange::Parent);
}

}  // namespace engine
