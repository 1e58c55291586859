#include "audio/register_audio.h"

#include "audio/audio_item.h"
#include "audio/audio_manager.h"
#include "audio/game_audio_config.h"
#include "engine/audio.h"
#include "engine/type_registry.h"

namespace WLExtension {

void RegisterAudioTypes(engine::TypeRegistry& registry) {
    using namespace engine::audio;
    registry.Enum<AudioRolloffMode>({{"Logarithmic", AudioRolloffMode::Logarithmic},
                                     {"Linear", AudioRolloffMode::Linear},
                                     {"Custom", AudioRolloffMode::Custom}});
    registry.Asset<AudioClip>("AudioClip")
        .Field("file", &AudioClip::file)
        .Field("length", &AudioClip::length);
    registry.Struct<ExposedParameter>("ExposedParameter")
        .Field("name", &ExposedParameter::name)
        .Field("group", &ExposedParameter::group);
    registry.Asset<AudioMixer>("AudioMixer")
        .Field("groups", &AudioMixer::groups)
        .Field("exposedParameters", &AudioMixer::exposedParameters);
    registry.Component<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("volume", &AudioSource::volume)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance);
    registry.Component<AudioListener>("AudioListener");

    registry.Component<AudioManager>("AudioManager")
        .Field("mainMixer", &AudioManager::mainMixer)
        .Field("audioItemPrefab", &AudioManager::audioItemPrefab)
        .Field("defaultBGMusicVolume", &AudioManager::defaultBGMusicVolume)
        .Field("defaultSfxVolume", &AudioManager::defaultSfxVolume)
        .Field("buttonClickAudio", &AudioManager::buttonClickAudio)
        .Field("playingBGMusicID", &AudioManager::playingBGMusicID);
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
