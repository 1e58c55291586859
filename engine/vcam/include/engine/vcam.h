#pragma once
/// Virtual cameras: views that the real camera takes in turn. Each virtual camera says where
/// a camera should be this frame and what lens it should have; the camera brain on the main
/// camera puts the camera there.
///
/// One virtual camera's pose, each frame, in this order:
///  1. Body: with a `Follow` target, the target's world position plus `FollowOffset` turned
///     by the target's world rotation (so the view orbits with the target); without one, the
///     virtual camera's own world position.
///  2. Aim: with a `LookAt` target, facing that target's world position (world up); without
///     one, or when the target sits at the camera, the virtual camera's own world rotation.
///  3. Collision avoidance (`CameraCollider` on the same object): a sphere swept from the
///     aim target (else the follow target) toward the camera; when it meets a collider the
///     camera is pulled in to where the sphere touched, so walls never come between the
///     camera and what it looks at.
///  4. Noise (`MultiChannelPerlin` on the same object): smooth random offsets of position
///     and rotation, scaled by its amplitude gain (0 adds nothing: how a shake is ended).
///
/// Which one is live: of the virtual cameras that are enabled on active objects, the one
/// with the highest `Priority`; among equal priorities, the one that became enabled and
/// active last. So switching views is done by activating one camera object and
/// deactivating another, or by raising a priority.
///
/// The brain (`CameraBrain`, on the object of the `Camera` it drives) places its object and
/// writes the lens into its camera each frame in the LateUpdate phase at `priority::kCamera`,
/// after the player and every late hook moved (`CameraBrainSystem`, which whoever sets up
/// the engine adds: `engine.AddSubsystem<vcam::CameraBrainSystem>(engine)`). When the live
/// camera changes it blends over `DefaultBlend` seconds, or cuts when that is 0. Without a
/// live virtual camera, or while held by a scripted view (`Hold`), it leaves the camera
/// alone. One brain per scene: noise advances once per brain update.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace engine::vcam {

/// What a virtual camera asks of the camera's lens. The brain brings each value within the
/// limits below when it writes the lens into its camera (NaN gives the default; a far plane
/// short of the near one, twice the near one's distance), so game code may write lenses freely.
struct LensSettings {
    /// Vertical field of view, degrees. [Limits: 1..179 when used]
    float fieldOfView = 60.f;
    /// Clip planes, metres. [Limits: 0 < near < far when used]
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
};

/// A camera's pose and lens for one frame.
struct CameraState {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    LensSettings lens;
};

class VirtualCamera : public Component {
public:
    /// Higher wins among live virtual cameras.
    int Priority = 10;
    /// What the view moves with, and what it looks at (either may be empty).
    Ref<Transform> Follow;
    Ref<Transform> LookAt;
    /// Where the camera sits from `Follow`, in the target's axes, metres.
    glm::vec3 FollowOffset{0.f};
    LensSettings Lens;

    /// The lens's field of view, degrees (the field content and settings screens write).
    float FieldOfView() const { return Lens.fieldOfView; }
    void SetFieldOfView(float degrees) { Lens.fieldOfView = degrees; }

    /// The pose and lens this view asks for now; advances its noise by `deltaTime` seconds.
    CameraState ComputeState(float deltaTime);
    /// Counts up each time a virtual camera becomes enabled and active: the newest wins ties.
    std::uint64_t ActivationOrder() const { return activatedAt_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    RegistryEntry<VirtualCamera> entry_;
    std::uint64_t activatedAt_ = 0;
};

/// The live virtual camera of `engine` (see the top of this header), or null.
VirtualCamera* LiveVirtualCamera(Engine& engine);

/// Smooth random shaking of a virtual camera's view. Each of its six channels (position
/// along the camera's right, up and forward; pitch, yaw and roll) follows its own smooth
/// noise in [−1, 1], times its amplitude, times `AmplitudeGain`.
class MultiChannelPerlin : public Component {
public:
    /// Scales every channel; 0 shakes nothing.
    float AmplitudeGain = 1.f;
    /// Scales how fast the noise changes.
    float FrequencyGain = 1.f;
    /// Largest offsets at gain 1: metres along the camera's right, up and forward.
    glm::vec3 PositionAmplitude{0.f};
    /// Largest turns at gain 1: degrees of pitch, yaw and roll.
    glm::vec3 RotationAmplitude{1.f, 1.f, 0.5f};
    /// Noise cycles per second at frequency gain 1.
    float Frequency = 1.f;
    /// Picks the noise pattern: the same seed shakes the same way.
    int Seed = 0;

    /// Adds this frame's shake to `state` and advances the noise by `deltaTime` seconds.
    void Apply(CameraState& state, float deltaTime);
    /// The noise's own clock, seconds times frequency.
    float NoiseTime() const { return time_; }

private:
    float time_ = 0.f;
};

/// Keeps a virtual camera out of walls: see step 3 at the top of this header.
class CameraCollider : public Component {
public:
    /// The layers that stop the camera (a bit per layer); triggers never do.
    std::uint32_t CollideAgainst = 0xFFFFFFFFu;
    /// The camera's own radius, metres: how far it keeps off surfaces.
    float Radius = 0.2f;
    /// The camera never comes closer to its target than this, metres.
    float MinimumDistanceFromTarget = 0.3f;
    /// When a wall would pull the camera closer to its target than this many metres, it
    /// rises over the target instead (keeping its heading and looking down at the target)
    /// to the lowest angle that keeps it this far, or as far as it can; 0 never rises.
    float RiseBelowDistance = 0.f;
    /// The steepest it rises to, degrees above the horizontal.
    float MaxRiseAngle = 75.f;
    /// Degrees per second the rise follows the wall at, up and down again; 0 follows at once.
    /// Its first frame rises at once.
    float RiseSpeed = 0.f;

    /// Pulls `state` in front of the first collider between the target and the camera, or
    /// lifts it over the target (see `RiseBelowDistance`); `deltaTime` paces the rise.
    void Apply(const VirtualCamera& camera, CameraState& state, float deltaTime);
    /// True when the last `Apply` moved the camera.
    bool CameraWasDisplaced() const { return displaced_; }
    /// True when the last `Apply` lifted the camera over its target.
    bool CameraRose() const { return rose_; }

private:
    /// How far the camera may go from `origin` along `direction` (unit), up to `distance`.
    float ClearDistance(const glm::vec3& origin, const glm::vec3& direction, float distance) const;
    /// Radians above `from` (the elevation of the camera's own line, `clear` metres free) to
    /// rise for the wall: the lowest step keeping `RiseBelowDistance`, else the freest.
    float WantedRise(const glm::vec3& origin, const glm::vec3& flat, float from, float clear,
                     float distance) const;
    /// The unit line `angle` radians above the horizontal heading `flat`.
    static glm::vec3 Elevated(const glm::vec3& flat, float angle);

    bool displaced_ = false;
    bool rose_ = false;
    bool applied_ = false;
    float rise_ = 0.f;  // radians, what the last `Apply` rose by
};

class CameraBrain : public Component {
public:
    /// Seconds a change of live camera blends over; 0 cuts at once.
    float DefaultBlend = 0.f;

    /// The virtual camera the brain followed last, or null.
    VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
    /// True while a blend between two views runs.
    bool IsBlending() const { return blending_; }
    /// The pose and lens the brain last gave its camera.
    const CameraState& OutputState() const { return output_; }

    /// Scripted views hold the brain while they place the camera themselves; it goes back
    /// to the live view when the last hold is released. Holds nest.
    void Hold() { ++holds_; }
    void Release();
    bool IsHeld() const { return holds_ > 0; }

    /// Places the camera from the live virtual camera now; `deltaTime` in scaled seconds
    /// advances blends and noise. The brain system calls it every frame.
    void ManualUpdate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    /// The pose this frame: the live view's, or part of the way there while blending.
    CameraState Blend(const CameraState& target, float deltaTime);
    void ApplyToCamera(const CameraState& state);

    RegistryEntry<CameraBrain> entry_;
    Ref<VirtualCamera> active_;
    CameraState output_;
    CameraState blendFrom_;
    float blendElapsed_ = 0.f;
    bool blending_ = false;
    bool placedOnce_ = false;
    int holds_ = 0;
};

/// Runs every enabled brain in the LateUpdate phase at `priority::kCamera`.
class CameraBrainSystem : public Subsystem {
public:
    explicit CameraBrainSystem(Engine& engine) : engine_(engine) {}
    PhaseMask Phases() const override { return PhaseBit(FramePhase::LateUpdate); }
    int Priority() const override { return priority::kCamera; }
    void Run(FramePhase phase, float deltaSeconds) override;

private:
    Engine& engine_;
};

}  // namespace engine::vcam
