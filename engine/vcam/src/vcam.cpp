/*
 * Works out the view each virtual camera asks for and drives the real camera from the live one.
 * Each frame the system runs the registered brains; a brain picks the live virtual camera, asks it
 * for a state, blends that with the pose it last gave out, and writes the pose and a limited lens.
 * A state passes through body, aim, collision and noise in turn, each working on the result of the
 * one before. Computing a state also advances the noise clock and the collider's rise, so an extra
 * call in a frame runs both ahead.
 */
#include "engine/vcam.h"
#include "engine/engine_access.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/transform.h"

namespace engine::vcam {
namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
// Anything shorter counts as having no direction, which keeps the divisions below away from zero.
constexpr float kMinDistance = 1e-4f;

// Main thread only, like every component: one count for the whole program is enough to
// order activations.
std::uint64_t nextActivation = 0;

// The rotation facing along `direction` with the world up, or `fallback` when there is no
// such direction (too short, or straight up or down).
glm::quat FacingOr(const glm::vec3& direction, const glm::quat& fallback) {
    const float length = glm::length(direction);
    if (length < kMinDistance) return fallback;
    const glm::vec3 forward = direction / length;
    // The cross product's length is the sine of the angle to world up; near zero there is no
    // sideways axis to build a rotation from.
    if (glm::length(glm::cross(forward, kUp)) < 1e-5f) return fallback;
    return glm::quatLookAtLH(forward, kUp);
}

// ---- Noise -------------------------------------------------------------------------------

std::uint32_t Hash(std::uint32_t x) {
    // Unsigned arithmetic wraps by definition, so a seed gives the same pattern everywhere. The
    // shifts carry high bits down, which the multiplications cannot do.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A gradient in [−1, 1] for lattice point `i` of one channel.
float Gradient(std::uint32_t channelKey, std::int64_t i) {
    // The index is hashed before it meets the channel key; otherwise channels would read the same
    // values in a different order.
    const std::uint32_t h = Hash(channelKey ^ Hash(static_cast<std::uint32_t>(i)));
    // Hash 0 maps to -1 and the largest 32-bit value to 1.
    return static_cast<float>(h) / 2147483647.5f - 1.f;
}

// One-dimensional gradient noise: smooth, zero at whole numbers, within [−1, 1].
float Noise(std::uint32_t channelKey, float t) {
    const float cell = std::floor(t);
    const float f = t - cell;
    const auto i = static_cast<std::int64_t>(cell);
    const float a = Gradient(channelKey, i) * f;
    const float b = Gradient(channelKey, i + 1) * (f - 1.f);
    // This weight has zero slope and curvature at both ends of a cell, so neighbouring cells join
    // without a visible kink.
    const float u = f * f * f * (f * (f * 6.f - 15.f) + 10.f);
    // The blend peaks at 0.5, hence the doubling: gradients 1 and -1 at f = 0.5 make a and b both
    // 0.5, and the result 1.
    return std::clamp(2.f * (a + (b - a) * u), -1.f, 1.f);
}

// A lens is brought within the camera's limits when used: games write lenses freely (a
// field-of-view slider, a blend), the camera's setters take only what it can draw.
LensSettings WithinCameraLimits(const LensSettings& lens) {
    constexpr float kMinNear = 1e-4f;
    const LensSettings fallback;
    LensSettings out;
    // Finiteness is tested first because clamp would let NaN through.
    out.fieldOfView = std::isfinite(lens.fieldOfView) ? std::clamp(lens.fieldOfView, 1.f, 179.f)
                                                      : fallback.fieldOfView;
    out.nearClipPlane = std::isfinite(lens.nearClipPlane) ? std::max(lens.nearClipPlane, kMinNear)
                                                          : fallback.nearClipPlane;
    // Compared with the near plane already corrected above: near 5 with far 3 gives far 10.
    out.farClipPlane = std::isfinite(lens.farClipPlane) && lens.farClipPlane > out.nearClipPlane
                           ? lens.farClipPlane
                           : out.nearClipPlane * 2.f;
    return out;
}

CameraState Lerp(const CameraState& from, const CameraState& to, float t) {
    CameraState out;
    out.position = from.position + (to.position - from.position) * t;
    // The rotation takes the shorter arc, while position and lens values move in a straight line.
    out.rotation = glm::slerp(from.rotation, to.rotation, t);
    const auto mix = [t](float a, float b) { return a + (b - a) * t; };
    out.lens.fieldOfView = mix(from.lens.fieldOfView, to.lens.fieldOfView);
    out.lens.nearClipPlane = mix(from.lens.nearClipPlane, to.lens.nearClipPlane);
    out.lens.farClipPlane = mix(from.lens.farClipPlane, to.lens.farClipPlane);
    return out;
}

}  // namespace

// ---- Virtual camera ----------------------------------------------------------------------

void VirtualCamera::OnEnable() {
    // Counted up before use, so 0 means never enabled. Enabling again takes a new number and moves
    // the camera ahead of its equals.
    activatedAt_ = ++nextActivation;
    EngineAccess::Registry<VirtualCamera>(GetEngine()).Add(*this, entry_);
}

void VirtualCamera::OnDisable() {
    entry_.Leave();
}

CameraState VirtualCamera::ComputeState(float deltaTime) {
    const Transform& self = GetTransform();
    CameraState state;
    state.lens = Lens;
    const Transform* follow = Follow.Get();
    // With a target at the origin turned to face +X, an offset of (0, 2, -5) puts the camera at
    // (-5, 2, 0).
    state.position =
        follow ? follow->Position() + follow->Rotation() * FollowOffset : self.Position();
    const Transform* target = LookAt.Get();
    // Aimed from the position before collision. Pulling the camera in along the line to `LookAt`
    // keeps this aim right; only a rise needs a new one.
    state.rotation =
        target ? FacingOr(target->Position() - state.position, self.Rotation()) : self.Rotation();
    if (auto* collider = GetComponent<CameraCollider>(); collider && collider->Enabled())
        collider->Apply(*this, state, deltaTime);
    // Noise comes after collision, so the shake neither disturbs the sweep nor is held back by it.
    if (auto* noise = GetComponent<MultiChannelPerlin>(); noise && noise->Enabled())
        noise->Apply(state, deltaTime);
    return state;
}

VirtualCamera* LiveVirtualCamera(Engine& engine) {
    VirtualCamera* best = nullptr;
    EngineAccess::Registry<VirtualCamera>(engine).ForEach([&](VirtualCamera& camera) {
        if (!camera.IsActiveAndEnabled()) return;
        // Activation numbers are unique among enabled cameras, so the winner does not depend on
        // the registry's order.
        if (!best || camera.Priority > best->Priority ||
            (camera.Priority == best->Priority &&
             camera.ActivationOrder() > best->ActivationOrder())) {
            best = &camera;
        }
    });
    return best;
}

// ---- Noise -------------------------------------------------------------------------------

void MultiChannelPerlin::Apply(CameraState& state, float deltaTime) {
    // Accumulated step by step, so changing a frequency alters the speed without a jump in the
    // noise. The clock runs on at gain 0 too, and a negative `deltaTime` does not turn it back.
    time_ += std::max(0.f, deltaTime) * Frequency * FrequencyGain;
    if (AmplitudeGain == 0.f) return;
    const auto seed = static_cast<std::uint32_t>(Seed) * 0x9e3779b9U;
    const auto channel = [&](std::uint32_t index) {
        return Noise(seed + index * 0x85ebca6bU, time_);
    };
    const glm::vec3 offset = PositionAmplitude * glm::vec3(channel(1), channel(2), channel(3));
    const glm::vec3 turn = RotationAmplitude * glm::vec3(channel(4), channel(5), channel(6));
    // The offset uses the rotation before the shake. The turn is then multiplied on the right,
    // which makes it act about the camera's own axes.
    state.position += state.rotation * (offset * AmplitudeGain);
    state.rotation = state.rotation * EulerToQuat(turn * AmplitudeGain);
}

// ---- Collision avoidance -----------------------------------------------------------------

float CameraCollider::ClearDistance(const glm::vec3& origin, const glm::vec3& direction,
                                    float distance) const {
    // `Apply` returns early without a physics world, so the pointer is not tested here.
    auto* physics = GetEngine().Get<PhysicsWorld>();
    const auto hit = physics->SphereCast(origin, std::max(0.f, Radius), direction, distance,
                                         CollideAgainst, TriggerQuery::Ignore);
    return hit ? std::min(distance, hit->distance) : distance;
}

float CameraCollider::WantedRise(const glm::vec3& origin, const glm::vec3& flat, float from,
                                 float clear, float distance) const {
    // Capped by the camera's own distance: a camera 2 m away with a threshold of 3 m would
    // otherwise rise with nothing in its way.
    const float wanted = std::min(RiseBelowDistance, distance);
    if (clear >= wanted) return 0.f;
    // Too close to the wall behind: swing up over the target, lowest angle first.
    const float to = glm::radians(std::clamp(MaxRiseAngle, 0.f, 89.f));
    float best = 0.f;
    constexpr int kSteps = 8;
    // A camera already at or above the limit skips the search. From 15 degrees to 75 the steps are
    // 7.5 apart: 22.5, 30 and so on.
    for (int step = 1; step <= kSteps && from < to; ++step) {
        const float angle = from + (to - from) * static_cast<float>(step) / kSteps;
        const float raisedClear = ClearDistance(origin, Elevated(flat, angle), distance);
        // Only a strictly freer line replaces the best one, so ties go to the lower angle.
        if (raisedClear <= clear) continue;
        clear = raisedClear;
        best = angle - from;
        if (clear >= wanted) break;
    }
    return best;
}

glm::vec3 CameraCollider::Elevated(const glm::vec3& flat, float angle) {
    // `flat` is a horizontal unit vector at right angles to up, so the result has unit length as
    // well.
    return flat * std::cos(angle) + kUp * std::sin(angle);
}

void CameraCollider::Apply(const VirtualCamera& camera, CameraState& state, float deltaTime) {
    // Cleared before the early returns, so both flags describe this call and not an older one.
    displaced_ = rose_ = false;
    const Transform* target = camera.LookAt ? camera.LookAt.Get() : camera.Follow.Get();
    if (!target || !GetEngine().Get<PhysicsWorld>()) return;
    const glm::vec3 origin = target->Position();
    const glm::vec3 toCamera = state.position - origin;
    const float distance = glm::length(toCamera);
    if (distance < kMinDistance) return;
    glm::vec3 direction = toCamera / distance;
    float clear = ClearDistance(origin, direction, distance);

    const glm::vec3 heading(direction.x, 0.f, direction.z);
    const bool canRise = RiseBelowDistance > 0.f && glm::length(heading) > kMinDistance;
    const glm::vec3 flat = canRise ? glm::normalize(heading) : glm::vec3(0.f);
    // The height of a unit vector is the sine of its elevation. The clamp absorbs rounding past 1,
    // for which asin gives NaN.
    const float from = std::asin(std::clamp(direction.y, -1.f, 1.f));
    const float wanted = canRise ? WantedRise(origin, flat, from, clear, distance) : 0.f;
    // The rise follows what the wall asks for at `RiseSpeed`, so neither the steps of the
    // search nor a wall coming or going make the view jump.
    const float step = glm::radians(std::max(0.f, RiseSpeed)) * std::max(0.f, deltaTime);
    // At 90 degrees per second and 60 frames per second the rise moves at most 1.5 degrees a
    // frame, so 30 degrees take 20 frames.
    rise_ = RiseSpeed <= 0.f || !applied_ ? wanted : std::clamp(wanted, rise_ - step, rise_ + step);
    applied_ = true;
    // Without a usable heading `flat` is zero and cannot carry a rise, so one left from earlier
    // frames is dropped.
    if (!canRise) rise_ = 0.f;
    if (rise_ > 0.f) {
        direction = Elevated(flat, from + rise_);
        // The eased angle may lie between those the search tried, so its line needs a sweep of its
        // own.
        clear = ClearDistance(origin, direction, distance);
        rose_ = true;
    } else if (clear >= distance) {
        return;
    }
    // With a minimum of 0.3, a clear distance of 0.1 gives 0.3, but a camera that sat at 0.2 stays
    // there: it is never pushed outward.
    const float kept = std::min(distance, std::max(clear, MinimumDistanceFromTarget));
    state.position = origin + direction * kept;
    if (rose_) state.rotation = FacingOr(origin - state.position, state.rotation);
    displaced_ = true;
}

// ---- Brain -------------------------------------------------------------------------------

void CameraBrain::OnEnable() {
    EngineAccess::Registry<CameraBrain>(GetEngine()).Add(*this, entry_);
}

void CameraBrain::OnDisable() {
    entry_.Leave();
}

void CameraBrain::Release() {
    // A surplus release is ignored; a negative count would cancel out the next hold.
    if (holds_ > 0) --holds_;
}

void CameraBrain::ManualUpdate(float deltaTime) {
    // While held, neither the blend nor the noise advances, and both resume where they stopped.
    if (IsHeld()) return;
    VirtualCamera* live = LiveVirtualCamera(GetEngine());
    if (!live) return;
    if (live != active_.Get()) {
        // A first view, or one after the old view died, is taken at once.
        blending_ = placedOnce_ && DefaultBlend > 0.f;
        // Starts from the pose last given out, not from the old camera, so a switch in the middle
        // of a blend goes on from the in-between view without a jump.
        blendFrom_ = output_;
        blendElapsed_ = 0.f;
        active_ = live;
    }
    ApplyToCamera(Blend(live->ComputeState(deltaTime), deltaTime));
}

CameraState CameraBrain::Blend(const CameraState& target, float deltaTime) {
    if (!blending_) return target;
    blendElapsed_ += std::max(0.f, deltaTime);
    const float t = std::clamp(blendElapsed_ / DefaultBlend, 0.f, 1.f);
    if (t >= 1.f) {
        blending_ = false;
        return target;
    }
    // Eases in and out: a quarter of the time covers about 0.16 of the way. The target is fresh
    // each frame, so the blend closes in on a moving view.
    return Lerp(blendFrom_, target, t * t * (3.f - 2.f * t));
}

void CameraBrain::ApplyToCamera(const CameraState& state) {
    // Keeps the lens as asked for; the limits apply only to what the camera receives.
    output_ = state;
    placedOnce_ = true;
    GetTransform().SetPositionAndRotation(state.position, state.rotation);
    if (auto* camera = GetComponent<Camera>()) {
        const LensSettings lens = WithinCameraLimits(state.lens);
        camera->SetFieldOfView(lens.fieldOfView);
        camera->SetNearClipPlane(lens.nearClipPlane);
        camera->SetFarClipPlane(lens.farClipPlane);
    }
}

void CameraBrainSystem::Run(FramePhase, float deltaSeconds) {
    EngineAccess::Registry<CameraBrain>(engine_).ForEach(
        [deltaSeconds](CameraBrain& brain) { brain.ManualUpdate(deltaSeconds); });
}

}  // namespace engine::vcam
