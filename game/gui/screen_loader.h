#pragma once
/// Opening a screen from its resource.

#include <string_view>

#include "engine/engine.h"

namespace WLExtension {

/// Creates the screen template at `path` in the active scene and opens it: the `Open` of
/// the screen component on its root, when there is one. Null when the template is missing.
/// A screen kept when hidden (`BaseGUI::KeptWhenHidden`) and hidden now is opened again
/// instead of made anew.
engine::GameObject* OpenScreen(engine::Engine& engine, std::string_view path);

}  // namespace WLExtension
