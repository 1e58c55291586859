#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the boosters' authored types.
void RegisterBoostersTypes(engine::TypeRegistry& registry);
}  // namespace parkour
