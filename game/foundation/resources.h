#pragma once
/// The game's access to content: data assets and object templates by resource path, through
/// the running engine's resource service.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/resources.h"

namespace WLExtension {

/// The running engine's resources, or null when the app provided none.
engine::Resources* GameResources();

/// The data asset at `path`, or null when it is missing.
template <class T>
std::shared_ptr<T> LoadAsset(std::string_view path) {
    auto* resources = GameResources();
    return resources ? resources->Load<T>(path) : nullptr;
}

/// Every data asset of type T in `folder`, in file-name order.
template <class T>
std::vector<std::shared_ptr<T>> LoadAllAssets(std::string_view folder) {
    auto* resources = GameResources();
    return resources ? resources->LoadAll<T>(folder) : std::vector<std::shared_ptr<T>>{};
}

/// Creates the object template at `path` under `parent` (the active scene when null);
/// null when the template is missing.
engine::GameObject* InstantiateResource(std::string_view path, engine::Transform* parent = nullptr);

}  // namespace WLExtension
