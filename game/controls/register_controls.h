#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the touch controls, the movement tutorial and the desktop
/// controls.
void RegisterControlsTypes(engine::TypeRegistry& registry);
/// Tells the content loader about the jump button.
void RegisterJumpButtonTypes(engine::TypeRegistry& registry);
}  // namespace parkour
