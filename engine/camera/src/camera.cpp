/*
 * Picks the camera an engine's world is seen through and converts between world, view, clip and
 * screen space. Enabling a camera stamps it with a growing count and enters it in its engine's
 * registry, which the main-camera choice then scans, so a disabled camera drops out. Conversions
 * read the object's current pose and the lens fields on each call, with nothing cached. Projecting
 * a point and casting a ray share the same half-angle tangent and aspect, which makes them
 * inverses of each other.
 */
#include "engine/camera.h"
#include "engine/engine_access.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/transform.h"

namespace engine {
namespace {

constexpr float kMinFov = 1.f;
constexpr float kMaxFov = 179.f;
// Depths closer to the eye than this are treated as this, so a point in the eye's plane
// gives far-off coordinates instead of a division by zero.
constexpr float kMinDepth = 1e-6f;

// Cameras enabled so far on this thread, so the newest one can be told.
thread_local std::uint64_t enableCount = 0;

float Aspect(glm::vec2 screenSize) {
    // A screen of zero height counts as square, which avoids a division by zero.
    return screenSize.y > 0.f ? screenSize.x / screenSize.y : 1.f;
}

}  // namespace

Camera* Camera::Main(Engine& engine) {
    Camera* best = nullptr;
    bool bestTagged = false;
    EngineAccess::Registry<Camera>(engine).ForEach([&](Camera& camera) {
        const bool tagged = camera.GetGameObject().CompareTag(kMainCameraTag);
        // A tag outranks recency, which only decides between cameras of equal standing: with an
        // untagged camera stamped 5 and tagged ones stamped 2 and 3, the one stamped 3 wins.
        if (!best || (tagged && !bestTagged) ||
            (tagged == bestTagged && camera.enabledAt_ > best->enabledAt_)) {
            best = &camera;
            bestTagged = tagged;
        }
    });
    return best;
}

void Camera::OnEnable() {
    enabledAt_ = ++enableCount;
    EngineAccess::Registry<Camera>(GetEngine()).Add(*this, entry_);
}

void Camera::OnDisable() {
    entry_.Leave();
}

void Camera::SetFieldOfView(float degrees) {
    // NaN fails both comparisons, so it is refused too.
    if (ENGINE_ASSERT(degrees >= kMinFov && degrees <= kMaxFov,
                      "Camera::SetFieldOfView: the field of view is not within 1..179 degrees"))
        fieldOfView_ = degrees;
}

void Camera::SetNearClipPlane(float metres) {
    if (ENGINE_ASSERT(std::isfinite(metres) && metres > 0.f,
                      "Camera::SetNearClipPlane: the distance is not above 0 or not finite"))
        nearClipPlane_ = metres;
}

void Camera::SetFarClipPlane(float metres) {
    if (ENGINE_ASSERT(std::isfinite(metres) && metres > 0.f,
                      "Camera::SetFarClipPlane: the distance is not above 0 or not finite"))
        farClipPlane_ = metres;
}

float Camera::DrawnFar() const {
    // Compared here and not in the setters, so the two planes can be set in either order. Near 0.3
    // with far 0.2 draws to 0.6.
    return farClipPlane_ > nearClipPlane_ ? farClipPlane_ : nearClipPlane_ * 2.f;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
    const Transform& transform = GetTransform();
    const glm::vec3 local = glm::inverse(transform.Rotation()) * (world - transform.Position());
    const float tanHalf = std::tan(glm::radians(fieldOfView_) * 0.5f);
    // Keeps the sign, so a point just behind the eye stays behind. The returned z is the unclamped
    // depth.
    const float depth = std::abs(local.z) < kMinDepth ? std::copysign(kMinDepth, local.z) : local.z;
    const glm::vec2 ndc{local.x / (depth * tanHalf * Aspect(screenSize)),
                        local.y / (depth * tanHalf)};
    // Maps -1..1 to 0..size. At 90 degrees on 1920×1080, a view-space point (0, 1, 2) has ndc (0,
    // 0.5) and lands on pixel (960, 810).
    const glm::vec2 pixels = (ndc * 0.5f + 0.5f) * screenSize;
    return {pixels.x, pixels.y, local.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return WorldToScreenPoint(world, ScreenSize(GetEngine()));
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const {
    const Transform& transform = GetTransform();
    const glm::vec2 ndc = screenPoint / screenSize * 2.f - 1.f;
    const float tanHalf = std::tan(glm::radians(fieldOfView_) * 0.5f);
    // The point's direction in view space, scaled so that its depth is 1.
    const glm::vec3 view{ndc.x * tanHalf * Aspect(screenSize), ndc.y * tanHalf, 1.f};
    const glm::quat rotation = transform.Rotation();
    Ray ray;
    // Needs the unnormalized vector: its depth of 1 times the near distance lies exactly on the
    // near plane, even off-centre.
    ray.origin = transform.Position() + rotation * (view * nearClipPlane_);
    ray.direction = glm::normalize(rotation * view);
    return ray;
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint) const {
    return ScreenPointToRay(screenPoint, ScreenSize(GetEngine()));
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // A zero, negative or non-finite aspect would spoil the matrix, so it becomes 1.
    const float safeAspect = std::isfinite(aspect) && aspect > 0.f ? aspect : 1.f;
    return glm::perspectiveLH_NO(glm::radians(fieldOfView_), safeAspect, nearClipPlane_,
                                 DrawnFar());
}

}  // namespace engine
