/*
 * Creates an object from a template path in two steps, load and then instantiate, through the
 * engine's resources service.
 */
#include "foundation/resources.h"

#include "engine/log.h"

namespace WLExtension {

engine::GameObject* InstantiateResource(engine::Engine& engine, std::string_view path,
                                        engine::Transform* parent) {
    auto* resources = engine.Get<engine::Resources>();
    if (!resources) {
        engine::Log::Error("cannot create \"" + std::string(path) +
                           "\": the engine holds no resources");
        return nullptr;
    }
    auto prefab = resources->LoadTemplate(path);
    // Only an absent service is logged by this function; a template that does not load just yields
    // null.
    return prefab ? resources->Instantiate(engine, *prefab, parent) : nullptr;
}

}  // namespace WLExtension
