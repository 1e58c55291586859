#pragma once
/// The scene-wide audio manager: background music and sound effects played on audio items
/// routed into the mixer's "BgMusic" and "Sfx" groups, with per-group volume and mute.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/audio_item.h"
#include "audio/game_audio_config.h"
#include "engine/audio.h"
#include "engine/block_pool.h"
#include "engine/object.h"
#include "engine/template_ref.h"
#include "engine/transform.h"
#include "foundation/singleton.h"

namespace WLExtension {

/// The mixer's groups the game plays into. The member names are also the names of the
/// mixer's exposed volume parameters and part of the stored mute keys ("mute_SFX").
enum class AudioMixerGroupType { Master = 0, BgMusic = 1, SFX = 2 };

/// The member name of `type`: "Master", "BgMusic" or "SFX".
std::string_view AudioMixerGroupTypeName(AudioMixerGroupType type);

/// The stored-settings key of the group's mute flag ("mute_SFX"): 1 mutes the group at start.
std::string MuteKey(AudioMixerGroupType type);

/// Decibels of a linear volume: clamped to 0.001..1, so 0 gives -60 dB, not silence.
float VolumeToDecibels(float value);

/// Volume of a muted group, decibels (below the range of `VolumeToDecibels`).
inline constexpr float kMutedDecibels = -80.f;

class AudioManager;

/// Plays one clip no more often than once per `delayTime` seconds of game time.
class SoundPlayer {
public:
    /// A player that counts as having last played `delayTime` seconds before game time 0.
    explicit SoundPlayer(float delayTime = 0.1f);

    /// Game time of the last play, seconds; starts at minus the delay it was created with.
    float lastTimePlaySound = 0.f;
    /// Minimum spacing between plays, seconds of game time.
    float delayTime = 0.1f;

    /// Sets the spacing, seconds; returns this player.
    SoundPlayer& SetTimeDelay(float delay);
    /// Plays `clip` as an effect through `manager` when at least `delayTime` seconds of the
    /// manager's game time have passed since `lastTimePlaySound`; nothing for a missing clip.
    /// Returns this player.
    SoundPlayer& PlaySound(AudioManager& manager,
                           const std::shared_ptr<engine::audio::AudioClip>& clip);
};

/// The one place the game plays sound through: a looping music item and items lent out for effects.
class AudioManager : public Singleton<AudioManager> {
public:
    /// A clip as the game holds it.
    using ClipPtr = std::shared_ptr<engine::audio::AudioClip>;

    /// The game's mixer with the groups "BgMusic" and "Sfx" and the exposed volumes "Master",
    /// "BgMusic" and "SFX".
    std::shared_ptr<engine::audio::AudioMixer> mainMixer;
    /// Copied under the manager whenever no spare item is waiting; while empty, a plain object
    /// with an `AudioItem` and its source is made instead.
    engine::TemplateRef<AudioItem> audioItemPrefab;
    /// Linear volume of the music group when not muted. [Limits: 0..1]
    float defaultBGMusicVolume = 1.f;
    /// Linear volume of every other group when not muted. [Limits: 0..1]
    float defaultSfxVolume = 1.f;
    /// The button-click effect.
    ClipPtr buttonClickAudio;
    /// Not used.
    int playingBGMusicID = 0;
    /// The item playing the background music, made on first use.
    engine::Ref<AudioItem> bgAudioItem;
    /// Spare items, oldest first: handed back by `RecycleAudioItem`, which ended one-shots call.
    /// A queue moves through its blocks as items come and go; they come from the block pool,
    /// so lending and handing back allocates nothing.
    std::deque<engine::Ref<AudioItem>, engine::PoolAllocator<engine::Ref<AudioItem>>>
        UnuseAudioItems;
    /// One rate limiter per clip for `PlayDelaySFX`, keyed by the clip's hash code.
    std::unordered_map<std::size_t, SoundPlayer> soundPlayers;

    /// Applies the stored mutes and the default volumes to the mixer, storing 0 under every
    /// absent mute key.
    void Start() override;

    /// Plays `clip` once as a 2D effect; nothing for a missing clip. The item goes back to the
    /// spares when the clip ends.
    void PlaySFX(const ClipPtr& clip);
    /// Plays one of `clips`, chosen uniformly at random; nothing for an empty list.
    void PlaySFX(const std::vector<ClipPtr>& clips);
    /// Plays `clip` as a 2D sound into the group of `mixerType`; returns the item, or null when
    /// the clip is missing or no item could be made. A one-shot's item goes back to the spares
    /// when it ends (or is stopped) unless the caller sets its own `OnCompleted`; a looping one
    /// stays the caller's until handed back with `RecycleAudioItem`.
    AudioItem* PlaySound(const ClipPtr& clip, AudioMixerGroupType mixerType, bool isLoop = false);
    /// Plays `clip` once as a fully 3D effect at `position` (world metres), heard up to
    /// `maxDistance` metres. The item goes back to the spares when the clip ends.
    void Play3DSFX(const ClipPtr& clip, const glm::vec3& position, float maxDistance,
                   engine::audio::AudioRolloffMode mode = engine::audio::AudioRolloffMode::Linear);
    /// Plays `clip` as an effect at most once per `timeDelay` seconds of game time, per clip.
    void PlayDelaySFX(const ClipPtr& clip, float timeDelay);
    /// Plays `buttonClickAudio`.
    void PlayButtonClickSFX();
    /// Starts `clip` as the looping background music, unless music is already playing and
    /// `overrideClip` is false.
    void ChangeBGMusic(const ClipPtr& clip, bool overrideClip = false);
    /// Pauses the music at once, when there is a music item.
    void PauseBGMusic();
    /// Resumes the music at once, when there is a music item.
    void UnPauseBGMusic();
    /// Plays the music again from its start, when there is a music item.
    void ReplayBGMusic();
    /// A spare item (re-activated) or a new one, routed into the group of `mixerType` and parented
    /// under the manager; null when no item could be made.
    AudioItem* GetAudioItem(AudioMixerGroupType mixerType);
    /// Stops and deactivates `item`, forgets its `finished` callback and keeps it as a spare;
    /// nothing for a missing item.
    void RecycleAudioItem(AudioItem* item);
    /// Sets the group's exposed volume to the decibels of the linear `value`.
    void SetMixerVolume(AudioMixerGroupType mixerType, float value);
    /// Sets the exposed volume `key` to the decibels of the linear `value`.
    void SetMixerVolume(std::string_view key, float value);
    /// Sets the group's exposed volume to -80 dB.
    void Mute(AudioMixerGroupType mixerType);
    /// Sets the group's exposed volume back to its default.
    void Unmute(AudioMixerGroupType mixerType);
    /// The default linear volume of the group: `defaultBGMusicVolume` for the music, else
    /// `defaultSfxVolume`.
    float DefaultVolume(AudioMixerGroupType mixerType) const;

protected:
    /// Warns once when the engine has no audio system, since no item could play then.
    void SetUp() override;

private:
    /// The first mixer group for the type's sub-path; null (with an error logged) when none.
    std::shared_ptr<engine::audio::AudioMixerGroup> FindGroup(AudioMixerGroupType mixerType) const;
    AudioItem* MakeDefaultItem(engine::Transform& parent);
    /// Plays `clip` once on `item` and hands the item back to the spares when it ends.
    void PlayOnceThenHandBack(AudioItem& item, const ClipPtr& clip);
    void SetExposedVolume(std::string_view key, float dB);
};

}  // namespace WLExtension
