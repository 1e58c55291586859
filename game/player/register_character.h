#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the character's look (animator, model, graphic) and the
/// player's triggers and effects.
void RegisterCharacterTypes(engine::TypeRegistry& registry);
}  // namespace parkour
