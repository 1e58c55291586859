#pragma once
/// Racing bots run through the player and the camera behind it as the ghosts they are. A bot
/// whose body comes within `distance` metres of the main camera stops being drawn until it
/// is past, so its head never fills the screen.

#include <vector>

#include "engine/component.h"

namespace engine::render {
class FigureRenderer;
class MeshRenderer;
}  // namespace engine::render

namespace parkour {

class HideNearCameraPZ : public engine::Component {
public:
    /// Metres from the camera to the nearest point of the body, an upright line from the
    /// object's pivot (at its feet) to `height` above it.
    float distance = 3.f;
    float height = 1.8f;

    HideNearCameraPZ();
    void LateUpdate() override;
    void OnDisable() override;
    bool Hidden() const { return hidden_; }

private:
    void SetHidden(bool hidden);
    template <class Renderer>
    void SetEnabledAll(std::vector<Renderer*>& renderers, bool enabled);

    bool hidden_ = false;
    // Reused, so hiding allocates nothing once they have grown.
    std::vector<engine::render::MeshRenderer*> meshes_;
    std::vector<engine::render::FigureRenderer*> figures_;
};

}  // namespace parkour
