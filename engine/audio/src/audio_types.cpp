// The audio types as content names them; a clip's sound file is decoded as the clip loads.

#include "engine/audio_types.h"

#include <string>

#include "engine/audio.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

namespace engine {

/// A sound file field: the WAV's resource path, extension included. The file is read when
/// the field is; one that is missing or broken is reported and leaves the clip empty.
template <>
struct FieldCodec<audio::SoundFile> {
    static bool Read(const nlohmann::json& value, audio::SoundFile& out, ReadContext& context) {
        if (value.is_null()) {
            out = {};
            return true;
        }
        if (!value.is_string()) {
            context.Expected("the resource path of a sound file", value);
            return false;
        }
        out = {value.get<std::string>(), nullptr};
        if (out.path.empty()) return true;  // no file: the clip plays silence for its length
        const std::string quoted = "\"" + out.path + "\"";
        if (std::string why = Resources::CheckPath(out.path); !why.empty()) {
            context.Error("refused sound file path " + quoted + ": " + why + "; the clip is empty");
            return true;
        }
        const Resources* resources = context.GetResources();
        if (!resources) {
            context.Error("sound file " + quoted +
                          " read without a content folder; the clip is "
                          "empty");
            return true;
        }
        std::string error;
        const std::filesystem::path file = resources->Root() / out.path;
        if (!resources->SoundsDecoded()) {
            out.measuredSeconds = audio::ReadWavSeconds(file, error);
            if (out.measuredSeconds < 0.0) {
                out.measuredSeconds = 0.0;
                context.Error("sound file " + quoted + " " + error + "; the clip is empty");
            }
            return true;
        }
        out.sound = audio::ReadWavFile(file, error);
        if (!out.sound) context.Error("sound file " + quoted + " " + error + "; the clip is empty");
        return true;  // an empty clip, so a broken file is never played as a silent stand-in
    }
};

}  // namespace engine

namespace engine::audio {

void RegisterAudioTypes(TypeRegistry& registry) {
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
}

}  // namespace engine::audio
