/*
 * Forwards scene lookups and builds to `resources_` and hands its bool back unchanged, leaving
 * failures to the caller.
 */
#include "engine/content_scene_source.h"

#include "engine/resources.h"

namespace engine {

bool ContentSceneSource::HasScene(std::string_view name) const {
    return resources_.HasScene(name);
}

bool ContentSceneSource::BuildScene(std::string_view name, Scene& scene, Engine& engine) {
    return resources_.BuildScene(name, scene, engine);
}

}  // namespace engine
