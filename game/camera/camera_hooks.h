#pragma once
/// Camera pieces the game declares for content but gives no behaviour: preview points,
/// objects that would follow a camera or a transform, the screen-fitting camera and the
/// camera measuring helpers.

#include <glm/vec2.hpp>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace parkour {

/// A place a preview would look from; nothing previews.
class CameraPreviewPointPZ : public engine::Component {};

/// Would keep its object in front of `_camera`; follows nothing.
class FollowCameraObjectPZ : public engine::Component {
public:
    engine::Ref<engine::Camera> _camera;
};

/// Would keep its object on `followTransform`; follows nothing.
class FollowTransformObjectPZ : public engine::Component {
public:
    engine::Ref<engine::Transform> followTransform;
};

/// Would fit `mainCamera`'s view to the screen's shape; changes nothing.
class AutoSizeCamera : public engine::Component {
public:
    engine::Ref<engine::Camera> mainCamera;
    /// The screen size the view is authored for, pixels.
    glm::vec2 defaultScreen{1920.f, 1080.f};
    /// 0 keeps the width, 1 the height.
    float matchType = 0.f;
    float defaultOrthoSize = 5.f;
    /// Degrees.
    float defaultFieldOfView = 60.f;
};

/// Measuring a camera's view; every answer is zero in this game.
struct CameraExtension {
    /// The size of the view at `distance` metres: zero.
    static glm::vec2 GetSize(const engine::Camera* /*camera*/, float /*distance*/ = 0.f) {
        return glm::vec2(0.f);
    }
    /// The view's width over its height: 0.
    static float GetAspectRatio(const engine::Camera* /*camera*/) { return 0.f; }
    /// The screen's width over its height: 0.
    static float GetScreenRatio() { return 0.f; }
};

}  // namespace parkour
