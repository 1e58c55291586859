#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the skin screen and its list items.
void RegisterShopTypes(engine::TypeRegistry& registry);
}  // namespace parkour
