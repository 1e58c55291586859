#pragma once
namespace engine {
class TypeRegistry;
}
namespace WLExtension {
/// Tells the content loader about the shared data asset types and their authored fields.
void RegisterDataTypes(engine::TypeRegistry& registry);
}  // namespace WLExtension
