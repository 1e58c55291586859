#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the level mechanics' authored types.
void RegisterMechanicsTypes(engine::TypeRegistry& registry);
}  // namespace parkour
