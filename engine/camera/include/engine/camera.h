#pragma once
/// A perspective camera on a scene object: it looks along its object's forward (+Z), with
/// +X right and +Y up on the screen. Screen points are pixels from the bottom-left corner.
/// The renderer draws through it; the interface uses it for canvases that live in the world
/// or in front of a camera.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

#include "engine/component.h"
#include "engine/component_registry.h"

namespace engine {

/// A half-line: from `origin` along the unit vector `direction`.
struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// The world is drawn through the main camera (`Main`): of the enabled cameras on active
/// objects, the one tagged "MainCamera" that was enabled last; when none is tagged, the one
/// enabled last. So a camera switched on for a scripted view takes over, and the view goes
/// back when it is switched off.
class Camera : public Component {
public:
    /// The tag that marks the camera the world is drawn through.
    static constexpr const char* kMainCameraTag = "MainCamera";

    /// The main camera of `engine` (see above), or null when no camera is enabled.
    static Camera* Main(Engine& engine);

    /// Vertical field of view, degrees. [Limits: 1..179, else an assert fails and nothing
    /// changes]
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);
    /// Distances of the near and far clip planes along the view, metres. [Limits: each
    /// > 0 and finite, else an assert fails and nothing changes; a far plane not beyond the
    /// near one is drawn at twice the near one's distance]
    float NearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float metres);
    float FarClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float metres);

    /// Where `world` appears on a screen of `screenSize` pixels: x and y in pixels from the
    /// bottom-left corner, z the distance in front of the camera along its view (negative
    /// behind it, where x and y mean nothing).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
    /// Same on the engine's screen (`ScreenSize`).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// The ray from the near plane through the screen point, on a screen of `screenSize`.
    Ray ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const;
    /// Same on the engine's screen.
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;

    /// World to view space (the camera's position and rotation; its scale is ignored).
    glm::mat4 ViewMatrix() const;
    /// View to clip space for a width/height `aspect`, depth -1..1 (left-handed, +Z ahead).
    glm::mat4 ProjectionMatrix(float aspect) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    /// The far plane the view is drawn with (see `SetFarClipPlane`).
    float DrawnFar() const;

    float fieldOfView_ = 60.f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.f;
    RegistryEntry<Camera> entry_;
    std::uint64_t enabledAt_ = 0;  // when it was last enabled, for `Main`
};

}  // namespace engine
