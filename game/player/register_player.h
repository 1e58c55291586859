#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the player's authored types.
void RegisterPlayerTypes(engine::TypeRegistry& registry);
}  // namespace parkour
