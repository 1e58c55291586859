#pragma once
/// The game's access to content: data assets and object templates by resource path, through
/// the `Resources` service of an engine (components pass their own `GetEngine()`).

#include <memory>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/resources.h"

namespace WLExtension {

/// The data asset at `path`, or null when it is missing or `engine` holds no resources.
template <class T>
std::shared_ptr<T> LoadAsset(const engine::Engine& engine, std::string_view path) {
    auto* resources = engine.Get<engine::Resources>();
    return resources ? resources->Load<T>(path) : nullptr;
}

/// Every data asset of type T in `folder`, in file-name order.
template <class T>
std::vector<std::shared_ptr<T>> LoadAllAssets(const engine::Engine& engine,
                                              std::string_view folder) {
    auto* resources = engine.Get<engine::Resources>();
    return resources ? resources->LoadAll<T>(folder) : std::vector<std::shared_ptr<T>>{};
}

/// Creates the object template at `path` under `parent` (the active scene when null); null
/// when the template is missing or `engine` holds no resources.
engine::GameObject* InstantiateResource(engine::Engine& engine, std::string_view path,
                                        engine::Transform* parent = nullptr);

}  // namespace WLExtension
