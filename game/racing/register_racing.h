#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the racing bots' authored types.
void RegisterRacingTypes(engine::TypeRegistry& registry);
}  // namespace parkour
