#include "foundation/resources.h"

namespace WLExtension {

engine::Resources* GameResources() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->Get<engine::Resources>() : nullptr;
}

engine::GameObject* InstantiateResource(std::string_view path, engine::Transform* parent) {
    auto* resources = GameResources();
    if (!resources) return nullptr;
    auto prefab = resources->LoadTemplate(path);
    return prefab ? resources->Instantiate(*prefab, parent) : nullptr;
}

}  // namespace WLExtension
