#pragma once
/// Scenes from content files: scene "StartScene" is `<root>/scenes/StartScene.json`.

#include <string_view>

#include "engine/scene.h"

namespace engine {

class Resources;

/// The scene manager's source of scenes, over the app's resources (same content folder,
/// registry and asset cache): `engine.Scenes().SetSource(&source)`.
class ContentSceneSource : public SceneSource {
public:
    /// `resources` must outlive the source.
    explicit ContentSceneSource(Resources& resources) : resources_(resources) {}

    bool HasScene(std::string_view name) const override;
    bool BuildScene(std::string_view name, Scene& scene, Engine& engine) override;

private:
    Resources& resources_;
};

}  // namespace engine
