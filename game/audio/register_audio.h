#pragma once
namespace engine {
class TypeRegistry;
}
namespace WLExtension {
/// Tells the content loader about the audio types: the engine's clips, mixer, sources and
/// listener, and the game's audio manager, items and effect configuration.
void RegisterAudioTypes(engine::TypeRegistry& registry);
}  // namespace WLExtension
