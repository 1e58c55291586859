#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the game flow's authored types: worlds, rooms and
/// checkpoints; the start-up loader, application and gameplay managers.
void RegisterRoomsTypes(engine::TypeRegistry& registry);
void RegisterFlowTypes(engine::TypeRegistry& registry);
}  // namespace parkour
