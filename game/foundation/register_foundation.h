#pragma once
namespace engine {
class TypeRegistry;
}
namespace WLExtension {
/// Tells the content loader about the foundation's authored types.
void RegisterFoundationTypes(engine::TypeRegistry& registry);
}  // namespace WLExtension
