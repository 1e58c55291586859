/*
 * Registers the game's audio types by name, together with the fields that content may fill in,
 * after the engine's own audio types.
 */
#include "audio/register_audio.h"

#include "audio/audio_item.h"
#include "audio/audio_manager.h"
#include "audio/game_audio_config.h"
#include "engine/audio_types.h"
#include "engine/type_registry.h"

namespace WLExtension {

void RegisterAudioTypes(engine::TypeRegistry& registry) {
    engine::audio::RegisterAudioTypes(registry);

    // Only settings are listed: the music item, the spares and the rate limiters are built while
    // the game runs and stay out.
    registry.Component<AudioManager>("AudioManager")
        .Field("mainMixer", &AudioManager::mainMixer)
        .Field("audioItemPrefab", &AudioManager::audioItemPrefab)
        .Field("defaultBGMusicVolume", &AudioManager::defaultBGMusicVolume)
        .Field("defaultSfxVolume", &AudioManager::defaultSfxVolume)
        .Field("buttonClickAudio", &AudioManager::buttonClickAudio)
        .Field("playingBGMusicID", &AudioManager::playingBGMusicID);
    // Registered without fields, as an item gets its source and callback at run time.
    registry.Component<AudioItem>("AudioItem");
    registry.Asset<parkour::GameAudioConfigPZ>("GameAudioConfigPZ")
        .Field("Spring", &parkour::GameAudioConfigPZ::Spring)
        .Field("Break", &parkour::GameAudioConfigPZ::Break)
        .Field("Collect", &parkour::GameAudioConfigPZ::Collect)
        .Field("DoorOpen", &parkour::GameAudioConfigPZ::DoorOpen)
        .Field("Bonk", &parkour::GameAudioConfigPZ::Bonk)
        .Field("ButtonPress", &parkour::GameAudioConfigPZ::ButtonPress);
}

}  // namespace WLExtension
