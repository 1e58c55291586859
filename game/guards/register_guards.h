#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the guards' authored types.
void RegisterGuardsTypes(engine::TypeRegistry& registry);
}  // namespace parkour
