#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the game flow's authored types: the start-up loader, the
/// application and gameplay managers and the world loader.
void RegisterFlowTypes(engine::TypeRegistry& registry);
}  // namespace parkour
