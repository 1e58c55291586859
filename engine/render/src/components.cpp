/*
 * Enabling a component adds it to the engine's registry for its type, and disabling takes it out
 * through the same entry. Figures and previews also drop what was noted while they were shown. A
 * figure's fade is worked out on request from its current transform.
 */
#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "engine/render_components.h"
#include "engine/transform.h"

namespace engine::render {

void MeshRenderer::OnEnable() {
    EngineAccess::Registry<MeshRenderer>(GetEngine()).Add(*this, entry_);
}

void MeshRenderer::OnDisable() {
    entry_.Leave();
}

void FigureRenderer::OnEnable() {
    EngineAccess::Registry<FigureRenderer>(GetEngine()).Add(*this, entry_);
}

float FigureRenderer::OpacitySeenFrom(const glm::vec3& eye) const {
    const float solid = std::clamp(opacity, 0.f, 1.f);
    if (fadeDistance <= 0.f || solid <= 0.f) return solid;
    const Transform& self = GetTransform();
    const glm::vec3 feet = self.Position();
    const glm::vec3 up = self.Up() * std::max(0.f, height) * self.LossyScale().y;
    // Nearest point on the body line, as a fraction from feet to top; a zero height or scale would
    // divide by zero, so the feet are used.
    const float along = glm::dot(up, up) > 0.f
                            ? std::clamp(glm::dot(eye - feet, up) / glm::dot(up, up), 0.f, 1.f)
                            : 0.f;
    const float distance = glm::distance(eye, feet + up * along);
    const float hide = std::min(hideDistance, fadeDistance);
    if (distance >= fadeDistance) return solid;
    if (distance <= hide) return 0.f;
    // With the defaults, 0.9 m gives (0.9 - 0.6) / (1.2 - 0.6), half of `solid`.
    return solid * (distance - hide) / (fadeDistance - hide);
}

void FigureRenderer::OnDisable() {
    entry_.Leave();
    // Otherwise an action noted before disabling would carry over into the next enabling.
    actionStartedAt_ = -1.0;
    actionWasSet_ = false;
}

void FigurePreview::OnEnable() {
    EngineAccess::Registry<FigurePreview>(GetEngine()).Add(*this, entry_);
    shownAt_ = GetEngine().GetTime().unscaledTime;
}

void FigurePreview::OnDisable() {
    entry_.Leave();
    texture_ = 0;
}

void SceneLighting::OnEnable() {
    EngineAccess::Registry<SceneLighting>(GetEngine()).Add(*this, entry_);
}

void SceneLighting::OnDisable() {
    entry_.Leave();
}

}  // namespace engine::render
