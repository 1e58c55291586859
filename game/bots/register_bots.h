#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the bots' authored types.
void RegisterBotsTypes(engine::TypeRegistry& registry);
}  // namespace parkour
