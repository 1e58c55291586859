#pragma once
/// Registration of the engine's audio types with the content registry.

namespace engine {
class TypeRegistry;
}

namespace engine::audio {

/// Registers "AudioClip" (its "file" is a WAV's resource path, read and decoded as the clip
/// loads), "AudioMixer" with "ExposedParameter", "AudioSource", "AudioListener" and the
/// roll-off modes.
void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace engine::audio
