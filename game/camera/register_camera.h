#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the camera rig's authored types.
void RegisterCameraTypes(engine::TypeRegistry& registry);
}  // namespace parkour
