#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the rooms' authored types: worlds, rooms and checkpoints.
void RegisterRoomsTypes(engine::TypeRegistry& registry);
}  // namespace parkour
