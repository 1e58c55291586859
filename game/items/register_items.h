#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the carried items' authored types.
void RegisterItemsTypes(engine::TypeRegistry& registry);
}  // namespace parkour
