#pragma once
namespace engine {
class TypeRegistry;
}
namespace WLExtension {
/// Tells the content loader about the screens, widgets, list views and animations.
void RegisterGuiTypes(engine::TypeRegistry& registry);
}  // namespace WLExtension
