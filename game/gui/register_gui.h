#pragma once
namespace engine {
class TypeRegistry;
}
namespace WLExtension {
/// Tells the content loader about the screens, widgets, list views and animations.
void RegisterGuiTypes(engine::TypeRegistry& registry);
/// The tween library's easings and loop types, by name, for the components that author them.
void RegisterTweenEnums(engine::TypeRegistry& registry);
}  // namespace WLExtension
