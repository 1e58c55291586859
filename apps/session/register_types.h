#pragma once
/// Tells the content loader about every component and asset type of the engine and the game.

namespace engine {
class TypeRegistry;
}

namespace parkour::app {

void RegisterAllTypes(engine::TypeRegistry& registry);

}  // namespace parkour::app
