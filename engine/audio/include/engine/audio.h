#pragma once
/// Sound: clips (decoded WAV files), sources that play them, a mixer with groups and exposed
/// volumes in decibels, the listener, and the subsystem that advances playback each frame and
/// hands the audible voices to an output device. Playback positions live here, on the main
/// thread, whatever the device: headless the null device hears nothing and everything else
/// behaves the same. The SDL and web outputs and the device factory are in
/// `engine/audio_output.h`.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace engine::audio {

/// Quietest volume a mixer group takes, decibels: at this floor the group is silent.
inline constexpr float kMinVolumeDb = -80.f;
/// Loudest volume a mixer group takes, decibels.
inline constexpr float kMaxVolumeDb = 20.f;

/// Sample rate of every decoded sound and of the mix, frames per second.
inline constexpr int kSampleRate = 48000;
/// Channels of every decoded sound and of the mix (left, right).
inline constexpr int kChannels = 2;

/// A sound decoded to the engine's one format: kSampleRate, kChannels interleaved, signed
/// 16-bit. Immutable once made, so the output device may read it from its own thread.
struct SoundData {
    /// Interleaved samples, kChannels per frame.
    std::vector<std::int16_t> samples;

    /// Frames (one sample per channel).
    std::size_t FrameCount() const { return samples.size() / kChannels; }
    /// Seconds of sound.
    double Seconds() const { return static_cast<double>(FrameCount()) / kSampleRate; }
};

/// Reads the WAV file at `path` (PCM 8/16/24/32-bit, float, or the ADPCM kinds SDL reads; any
/// rate, mono or stereo) and converts it to the engine's format. Null, with `error` saying
/// why, when the file is missing, unreadable, not such a WAV, or longer than
/// kMaxSoundSeconds.
std::shared_ptr<const SoundData> ReadWavFile(const std::filesystem::path& path, std::string& error);
/// The same for a WAV file held in memory.
std::shared_ptr<const SoundData> DecodeWav(const void* bytes, std::size_t size, std::string& error);
/// The same with the engine's own reader, which needs no SDL (the web build decodes with it):
/// uncompressed PCM (8/16/24/32-bit) and float WAVs, mono or stereo, any rate (resampled
/// linearly; 16-bit at kSampleRate is copied exactly). Compressed kinds and more than two
/// channels are refused with `error` saying so.
std::shared_ptr<const SoundData> DecodePcmWav(const void* bytes, std::size_t size,
                                              std::string& error);
/// The seconds of sound in the WAV file at `path`, read from its header alone (for runs that
/// play nothing); negative, with `error` saying why, when the header is missing or broken.
double ReadWavSeconds(const std::filesystem::path& path, std::string& error);
/// Longest sound a WAV may decode to, seconds (a music loop is well within it).
inline constexpr double kMaxSoundSeconds = 600.0;

/// The sound file of a clip: the resource path content names it by and what was read there.
struct SoundFile {
    /// Resource path with its extension ("audio/sfx/jump.wav"); empty when the clip has none.
    std::string path;
    /// The decoded sound; null when there is no file or it could not be read (or was only
    /// measured).
    std::shared_ptr<const SoundData> sound;
    /// Seconds of a sound measured without decoding it (when `sound` is null).
    double measuredSeconds = 0.0;
};

/// A sound to play. Read from content, it holds the decoded WAV; made in code without a file,
/// it plays silence for `length` seconds (handy headless).
class AudioClip : public Asset {
public:
    /// The sound file and its decoded sound.
    SoundFile file;
    /// Seconds of a clip without a sound file. [Limits: >= 0; 0, negative or NaN ends at once]
    float length = 1.f;

    /// Seconds of playback: the sound's length for a clip with a file (0 when the file could
    /// not be read: an empty clip), else `length`.
    double Length() const;
    /// The decoded sound, or null (a silent clip).
    const std::shared_ptr<const SoundData>& Sound() const { return file.sound; }
    /// A clip of the WAV file at `path` on disk; when it cannot be read the error is logged
    /// and the clip is empty (it ends as soon as it plays).
    static std::shared_ptr<AudioClip> FromWavFile(const std::filesystem::path& path);
};

/// One group of a mixer. Groups nest by path ("Master/Sfx" sits under "Master"); the volume
/// of a group applies to everything routed into it and into the groups below it.
class AudioMixerGroup {
public:
    /// A group at `path` under `parent` (null for a top group); mixers make their own groups.
    AudioMixerGroup(std::string path, std::shared_ptr<AudioMixerGroup> parent);

    /// The full path, such as "Master/BgMusic".
    const std::string& Path() const { return path_; }
    /// The last part of the path, such as "BgMusic".
    const std::string& Name() const { return name_; }
    /// The group this one sits under, or null for a top group.
    const std::shared_ptr<AudioMixerGroup>& ParentGroup() const { return parent_; }
    /// This group's own volume, decibels. [Limits: kMinVolumeDb..kMaxVolumeDb]
    float VolumeDb() const { return volumeDb_; }
    /// Sets the own volume, decibels, clamped to kMinVolumeDb..kMaxVolumeDb; NaN is ignored.
    void SetVolumeDb(float dB);
    /// Linear gain of this group and every group above it; 0 once any of them is at the floor.
    float Gain() const;

private:
    std::string path_;
    std::string name_;
    std::shared_ptr<AudioMixerGroup> parent_;
    float volumeDb_ = 0.f;
    // The linear form of volumeDb_, worked out when the volume changes rather than per sound.
    float ownGain_ = 1.f;
};

/// A volume a mixer exposes by name, and the group (by path) whose volume it drives.
struct ExposedParameter {
    /// The name the game sets it by ("SFX").
    std::string name;
    /// Path of the group it drives ("Master/Sfx"); empty or unknown drives nothing.
    std::string group;
};

/// The game's mixer: a set of groups and the volumes it exposes by name. The authored lists are
/// read on first use; change them before that.
class AudioMixer : public Asset {
public:
    /// Group paths, such as "Master", "Master/BgMusic", "Master/Sfx" (any order).
    std::vector<std::string> groups;
    /// Named volumes, each driving one group.
    std::vector<ExposedParameter> exposedParameters;

    /// Every group whose path contains `subPath`, in authored order (the first is the best).
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(
        std::string_view subPath) const;
    /// The first group whose path contains `subPath`, or null; it makes no list, so every
    /// sound played may ask.
    std::shared_ptr<AudioMixerGroup> FindFirstMatchingGroup(std::string_view subPath) const;
    /// Sets the exposed volume `name`, decibels (clamped to kMinVolumeDb..kMaxVolumeDb); false
    /// when no such parameter exists or `dB` is NaN (then nothing changes).
    bool SetFloat(std::string_view name, float dB);
    /// Reads the exposed volume `name` into `out`, decibels (0 until set); false when unknown.
    bool GetFloat(std::string_view name, float& out) const;

private:
    struct Parameter {
        std::string name;
        std::shared_ptr<AudioMixerGroup> group;
        float value = 0.f;
    };
    void Build() const;

    mutable bool built_ = false;
    mutable std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    mutable std::vector<Parameter> parameters_;
};

/// How a 3D sound fades with distance from the listener.
enum class AudioRolloffMode {
    /// Gain min/distance beyond the minimum distance, held from the maximum distance on.
    Logarithmic = 0,
    /// Gain falls in a straight line from 1 at the minimum to 0 at the maximum distance.
    Linear = 1,
    /// An authored curve; none is authored in this game, so it does not fade.
    Custom = 2,
};

class AudioSystem;

/// Plays one clip at a time on its object. Playback advances with real frame time, whatever
/// the time scale; a one-shot sound stops by itself at the end of its clip, a looping one
/// wraps. Deactivating, disabling or destroying it stops it.
class AudioSource : public Component {
public:
    /// The clip to play; empty plays nothing.
    std::shared_ptr<AudioClip> clip;
    /// Start again at the end of the clip instead of stopping.
    bool loop = false;
    /// Linear volume. [Limits: 0..1]
    float volume = 1.f;
    /// 0 = 2D (no distance fade), 1 = fully 3D. [Limits: 0..1]
    float spatialBlend = 0.f;
    /// How a 3D sound fades with distance.
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    /// Metres within which a 3D sound is at full volume. [Limits: > 0]
    float minDistance = 1.f;
    /// Metres at which a 3D sound stops fading. [Limits: >= minDistance]
    float maxDistance = 500.f;
    /// The mixer group the sound goes through; null goes straight to the output.
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    /// Plays `clip` from its start (a warning, and nothing, on an inactive or disabled source).
    void Play();
    /// Stops and rewinds.
    void Stop();
    /// Holds the position of a playing sound; it is not playing while paused.
    void Pause();
    /// Resumes a paused sound where it was.
    void UnPause();
    /// True while playing and not paused.
    bool IsPlaying() const { return state_ == State::Playing; }
    /// True while paused.
    bool IsPaused() const { return state_ == State::Paused; }
    /// Playback position, seconds from the start of the clip.
    double Time() const { return time_; }
    /// Tells one start of playback from another (see `Voice::playId`); 0 before the first.
    std::uint64_t PlayId() const { return playId_; }

    /// Stops the sound: a source that stops being active and enabled goes silent.
    void OnDisable() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };

    /// Moves playback on by `seconds` of real time.
    void AdvanceBy(double seconds);

    State state_ = State::Stopped;
    double time_ = 0;
    std::uint64_t playId_ = 0;
    AudioSystem* system_ = nullptr;  // set while registered
};

/// Where the game hears from: the most recently enabled listener is the one in use.
class AudioListener : public Component {
public:
    /// Becomes the listener in use.
    void OnEnable() override;
    /// Hands over to the listener enabled before it, if any.
    void OnDisable() override;
};

/// One sound as the output device gets it, for the current frame only.
struct Voice {
    /// The source playing it (valid during the device's Mix or MixFrame only).
    const AudioSource* source = nullptr;
    /// The clip it plays.
    const AudioClip* clip = nullptr;
    /// Playback position, seconds.
    double time = 0;
    /// Linear gain after volume, mixer groups and distance. [Limits: 0..1 unless a group is
    /// boosted above 0 dB]
    float gain = 0.f;
    /// Whether it starts again at the end of the clip.
    bool loop = false;
    /// Differs for every start of playback (each `Play`) and stays the same while it plays on
    /// or is paused and resumed, so a device tells a restarted sound from a continuing one.
    std::uint64_t playId = 0;
};

/// The sound output. The windowed game plugs in a real one (`MakeAudioDevice` in
/// `engine/audio_output.h`), a recording writes one to a file (`engine/wav_recorder_output.h`);
/// tests and the simulator use `NullAudioDevice`.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Called once a frame, after playback has advanced, with every playing sound.
    virtual void Mix(const std::vector<Voice>& voices, float realDeltaSeconds) = 0;
    /// What the audio system calls each frame: a device that keeps the voices may swap
    /// `voices` for a buffer of its own (the system clears and refills it). Calls Mix.
    virtual void MixFrame(std::vector<Voice>& voices, float realDeltaSeconds) {
        Mix(voices, realDeltaSeconds);
    }
    /// Whether what this device gets is heard or kept (a loudspeaker, a recording): only then
    /// does the decoded sound of a clip matter. False for the null device.
    virtual bool PlaysSound() const { return true; }
};

/// Discards the sound; keeps the last frame's voices so tests can see what would be heard.
class NullAudioDevice : public AudioDevice {
public:
    /// Keeps a copy of `voices` as the last mix.
    void Mix(const std::vector<Voice>& voices, float realDeltaSeconds) override;
    /// Keeps `voices` as the last mix by swapping buffers, so a frame copies no voice.
    void MixFrame(std::vector<Voice>& voices, float realDeltaSeconds) override;
    bool PlaysSound() const override { return false; }
    /// The voices of the last mix (their `source` pointers are only for comparison).
    const std::vector<Voice>& LastMix() const { return lastMix_; }
    /// Frames mixed so far.
    std::size_t MixCount() const { return mixCount_; }

private:
    std::vector<Voice> lastMix_;
    std::size_t mixCount_ = 0;
};

/// The audio part of the frame: advances every playing source by the real frame time, keeps
/// the listener and hands the voices to the device. Whoever sets the engine up adds it
/// (`engine.AddSubsystem<AudioSystem>(engine, device)`); sources and listeners reach it as
/// `engine.Get<AudioSystem>()`, and a source on an engine without one does not play.
class AudioSystem : public Subsystem {
public:
    /// Uses `device`, or a `NullAudioDevice` when none is given.
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device = nullptr);
    /// Forgets every registered source.
    ~AudioSystem() override;

    /// Moves every playing source on by the real frame time, then mixes them on the device.
    void Advance();
    PhaseMask Phases() const override { return PhaseBit(FramePhase::Audio); }
    int Priority() const override { return priority::kAudio; }
    void Run(FramePhase, float) override { Advance(); }

    /// The device sounds go to.
    AudioDevice& Device() { return *device_; }
    /// Replaces the device (null restores a null device).
    void SetDevice(std::unique_ptr<AudioDevice> device);
    /// The listener in use, or null.
    AudioListener* Listener() const;
    /// The linear gain `source` is heard at: volume, mixer groups and, for 3D sound, distance to
    /// the listener (no listener hears everything at full distance gain).
    float Audibility(const AudioSource& source) const;
    /// Sources playing right now.
    std::size_t PlayingCount() const;

private:
    friend class AudioSource;
    friend class AudioListener;

    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    /// Audibility with the listener's world position looked up once for the whole frame.
    float AudibilityAt(const AudioSource& source, const glm::vec3* listenerPosition) const;

    Engine& engine_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<Voice> voices_;
};

/// The linear gain of a volume in decibels; 0 at or below kMinVolumeDb.
float DecibelsToGain(float dB);

}  // namespace engine::audio
