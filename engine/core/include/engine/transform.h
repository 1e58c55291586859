#pragma once
/// Position, rotation and scale of a scene object, relative to its parent.
/// Axes: +Z forward, +X right, +Y up. Angles in degrees; euler angles apply Z, then X, then Y.
/// Main thread only: world-pose getters fill a cache, so even const calls write.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class GameObject;

/// Shares its object's lifetime; a `Ref<Transform>` tests empty once the object is gone.
/// The world pose (position, rotation, lossy scale, matrices) is cached and recomputed on the
/// first read after a change to this transform's local values, an ancestor's, or its parent.
class Transform : public Object {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return owner_; }

    /// Pose relative to the parent (the world when there is none). [Limits: no NaN in a
    /// position, rotation or scale set here or below; a NaN fails an assert and changes nothing]
    const glm::vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& position);
    const glm::quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& rotation);
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& scale);
    /// Local rotation as euler angles in degrees, each in [0, 360).
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    /// Pose in the world.
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    /// World scale, approximated as the product of the local scales.
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    /// Unit axes of the world rotation.
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    /// Moves by `offset` in world space (or in the object's own axes when `selfSpace`).
    void Translate(const glm::vec3& offset, bool selfSpace = false);
    /// Rotates by euler degrees about the object's own axes (or the world's).
    void Rotate(const glm::vec3& degrees, bool selfSpace = true);
    /// Turns so that forward points at `target`.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    /// Differs from every value read before whenever the world pose may have changed since
    /// that read: by a local set on this transform or an ancestor, or a parent change of either.
    /// Setting a local value equal to the current one, reading the pose, and reordering
    /// siblings leave it alone. Compare for equality only; several changes between two reads
    /// may move it by one. Never 0, so 0 can stand for "not seen yet". Reading it brings the
    /// cached pose up to date.
    std::uint32_t WorldPoseVersion() const;

    /// Hierarchy. Changing the parent keeps the world pose when `worldPositionStays`, the
    /// local pose otherwise. A null parent makes the object a root of its scene. Watching
    /// subsystems hear of it (`ObjectChange::Parent`) once the object has its final pose;
    /// a move under the object's own descendant is refused with an error.
    Transform* Parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const;
    Transform* GetChild(int index) const;
    /// Finds a descendant by a slash-separated path of names ("LoadingBar/Fill"), or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    /// Place among the parent's children, or among the scene's roots for a root; draw and
    /// hit-test order follow it.
    int SiblingIndex() const;
    /// Moves to that place, shifting the others; out-of-range indices clamp to first or last.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();

private:
    using Siblings = std::vector<std::unique_ptr<GameObject>>;

    /// The list this object sits in: its parent's children, or its scene's roots.
    Siblings* SiblingList() const;
    /// Runs once the object hangs under its new parent with its final pose.
    void OnParentChanged();
    /// Flags the cached world pose of this subtree stale. A stale transform's descendants are
    /// all stale (so a clean one's ancestors are all clean), which lets this stop early.
    void MarkWorldPoseStale();
    /// Brings the cached world pose up to date (ancestors first) when it is stale.
    void RefreshWorldPose() const {
        if (worldPoseStale_) RecomputeWorldPose();
    }
    void RecomputeWorldPose() const;
    const glm::mat4& CachedWorldToLocal() const;

    GameObject& owner_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};

    // World pose cache; valid while `worldPoseStale_` is false. The position is the matrix's
    // last column.
    mutable glm::mat4 localToWorld_{1.f};
    mutable glm::mat4 worldToLocal_{1.f};
    mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable glm::vec3 lossyScale_{1.f};
    std::uint32_t worldPoseVersion_ = 1;
    // New transforms start stale: their parent may be set without telling them.
    mutable bool worldPoseStale_ = true;
    mutable bool worldToLocalStale_ = true;
};

/// Quaternion from euler degrees (Z, then X, then Y) and back.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);

}  // namespace engine
