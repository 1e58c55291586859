#include "racing/hide_near_camera.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render_components.h"
#include "engine/transform.h"

namespace parkour {

template <class Renderer>
void HideNearCameraPZ::SetEnabledAll(std::vector<Renderer*>& renderers, bool enabled) {
    renderers.clear();
    GetGameObject().GetComponentsInChildren(renderers, true);
    for (Renderer* renderer : renderers) renderer->SetEnabled(enabled);
}

HideNearCameraPZ::HideNearCameraPZ() {
    UseFrameHooks(engine::FrameHooks::LateUpdate);
    // Room for a runner's pieces from the start: a bot first passing the camera in the middle
    // of a race then makes no list.
    constexpr std::size_t kUsualRenderers = 16;
    meshes_.reserve(kUsualRenderers);
    figures_.reserve(kUsualRenderers);
}

void HideNearCameraPZ::LateUpdate() {
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!camera) return SetHidden(false);
    const glm::vec3 eye = camera->GetTransform().Position();
    glm::vec3 nearest = GetTransform().Position();
    // Picks the segment's point level with the eye: with feet at 0 and height 1.8, an eye at 1
    // gives 1, and an eye at 2.5 gives 1.8.
    nearest.y = glm::clamp(eye.y, nearest.y, nearest.y + height);
    SetHidden(glm::distance(nearest, eye) < distance);
}

void HideNearCameraPZ::OnDisable() {
    SetHidden(false);
}

void HideNearCameraPZ::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    // Gathered at each change: a skin change swaps the model and its renderers.
    SetEnabledAll(meshes_, !hidden);
    SetEnabledAll(figures_, !hidden);
}

}  // namespace parkour
