#pragma once
namespace engine {
class TypeRegistry;
}
namespace parkour {
/// Tells the content loader about the screens of a run: play, settings, checkpoint, revive.
void RegisterScreensTypes(engine::TypeRegistry& registry);
}  // namespace parkour
