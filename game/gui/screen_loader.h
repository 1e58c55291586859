#pragma once
/// Opening a screen from its resource.

#include <string_view>

#include "engine/engine.h"

namespace WLExtension {

/// Creates the screen template at `path` in the active scene; null when it is missing.
engine::GameObject* OpenScreen(engine::Engine& engine, std::string_view path);

}  // namespace WLExtension
