/*
 * Lends audio items out to play music and effects, and turns linear group volumes into decibels on
 * the mixer. A play call takes a spare item or makes one, routes it into a mixer group and starts
 * the clip; when a one-shot ends, its callback hands the item back to the queue of spares, where
 * the next call finds it. Background music stays on one item that is reused from clip to clip, and
 * a looping sound holds its item until the caller recycles it. Volumes and mutes act on whole
 * groups through the mixer's exposed parameters, so they need no knowledge of the items playing.
 */
#include "audio/audio_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "foundation/stored_settings.h"

namespace WLExtension {

using engine::audio::AudioClip;
using engine::audio::AudioMixerGroup;

std::string_view AudioMixerGroupTypeName(AudioMixerGroupType type) {
    switch (type) {
        case AudioMixerGroupType::Master:
            return "Master";
        case AudioMixerGroupType::BgMusic:
            return "BgMusic";
        case AudioMixerGroupType::SFX:
            return "SFX";
    }
    // Reached for a value outside the enumerators, such as one cast from an integer; it is then
    // treated as Master.
    return "Master";
}

std::string MuteKey(AudioMixerGroupType type) {
    return "mute_" + std::string(AudioMixerGroupTypeName(type));
}

float VolumeToDecibels(float value) {
    // NaN counts as the quietest volume, like 0.
    const float clamped = value >= 0.001f ? std::min(value, 1.f) : 0.001f;
    // Full volume gives 0 dB, 0.5 gives about -6 dB, and 2 is clamped to 1 and so also gives 0 dB.
    // The lower clamp keeps log10 away from 0, where it would be minus infinity.
    return std::log10(clamped) * 20.f;
}

// ---- SoundPlayer -----------------------------------------------------------------------

SoundPlayer::SoundPlayer(float delay) : lastTimePlaySound(-delay), delayTime(delay) {}

SoundPlayer& SoundPlayer::SetTimeDelay(float delay) {
    delayTime = delay;
    return *this;
}

SoundPlayer& SoundPlayer::PlaySound(AudioManager& manager, const std::shared_ptr<AudioClip>& clip) {
    if (!clip) return *this;
    const auto now = static_cast<float>(manager.GetTime().time);
    // Early in the game a delay longer than the one the player was made with holds back even
    // the first play: it counts from the start value of lastTimePlaySound.
    if (now - lastTimePlaySound < delayTime) return *this;
    manager.PlaySFX(clip);
    // Only a play that passed the check moves the time on, so calls arriving too early do not push
    // the next allowed play further away.
    lastTimePlaySound = now;
    return *this;
}

// ---- AudioManager ----------------------------------------------------------------------

void AudioManager::SetUp() {
    if (!GetEngine().Get<engine::audio::AudioSystem>())
        engine::Log::Warning("The engine has no audio system: the game plays no sound");
}

void AudioManager::Start() {
    SetMixerVolume(AudioMixerGroupType::BgMusic, defaultBGMusicVolume);
    SetMixerVolume(AudioMixerGroupType::SFX, defaultSfxVolume);

    // May be null; no key is then read or written and all three groups start at their default
    // volume.
    engine::SettingsStore* settings = StoredSettings(&GetEngine());
    for (AudioMixerGroupType type :
         {AudioMixerGroupType::Master, AudioMixerGroupType::BgMusic, AudioMixerGroupType::SFX}) {
        const std::string key = MuteKey(type);
        if (settings && !settings->HasKey(key)) {
            settings->SetInt(key, 0);
            settings->Save();
        }
        // Only a stored 1 mutes; any other number leaves the group at its default volume.
        if (settings && settings->GetInt(key) == 1) {
            Mute(type);
        } else {
            SetMixerVolume(type, DefaultVolume(type));
        }
    }
}

float AudioManager::DefaultVolume(AudioMixerGroupType mixerType) const {
    return mixerType == AudioMixerGroupType::BgMusic ? defaultBGMusicVolume : defaultSfxVolume;
}

void AudioManager::PlaySFX(const ClipPtr& clip) {
    if (!clip) return;
    PlaySound(clip, AudioMixerGroupType::SFX, false);
}

void AudioManager::PlaySFX(const std::vector<ClipPtr>& clips) {
    // Without this an empty list would still be indexed below.
    if (clips.empty()) return;
    PlaySFX(
        clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))]);
}

AudioItem* AudioManager::PlaySound(const ClipPtr& clip, AudioMixerGroupType mixerType,
                                   bool isLoop) {
    if (!clip) return nullptr;
    AudioItem* item = GetAudioItem(mixerType);  // already routed into the type's group
    if (!item) return nullptr;
    // A spare may have last played as a 3D effect, and recycling does not reset that.
    item->SetNormalSound();
    if (isLoop) {
        item->PlaySoundLoop(clip);
    } else {
        PlayOnceThenHandBack(*item, clip);
    }
    return item;
}

void AudioManager::PlayOnceThenHandBack(AudioItem& item, const ClipPtr& clip) {
    // Effects are fire-and-forget: without this every effect would leave one more item behind.
    const engine::Ref<AudioManager> manager(this);
    // Both captures are checked when the clip ends, since the manager or the item may be gone by
    // then.
    const engine::Ref<AudioItem> played(&item);
    item.OnCompleted([manager, played] {
        if (manager && played) manager->RecycleAudioItem(played.Get());
    });
    // Started after the callback is set, so even a clip that ends at once finds its way back to
    // the spares.
    item.PlaySoundOnce(clip);
}

void AudioManager::Play3DSFX(const ClipPtr& clip, const glm::vec3& position, float maxDistance,
                             engine::audio::AudioRolloffMode mode) {
    if (!clip) return;
    AudioItem* item = GetAudioItem(AudioMixerGroupType::SFX);
    if (!item) return;
    item->GetTransform().SetPosition(position);
    item->Set3DSound(mode, 1.f, maxDistance);
    PlayOnceThenHandBack(*item, clip);
}

void AudioManager::PlayDelaySFX(const ClipPtr& clip, float timeDelay) {
    if (!clip) return;
    // The 0.1 counts only when the clip's player is first made, setting its last play to -0.1.
    // With a `timeDelay` of 3, a first call at game time 1 is held back, because 1.1 seconds is
    // less than 3.
    auto [entry, made] = soundPlayers.try_emplace(std::hash<const AudioClip*>{}(clip.get()), 0.1f);
    entry->second.SetTimeDelay(timeDelay).PlaySound(*this, clip);
}

void AudioManager::PlayButtonClickSFX() {
    PlaySFX(buttonClickAudio);
}

void AudioManager::ChangeBGMusic(const ClipPtr& clip, bool overrideClip) {
    if (!clip) return;
    AudioItem* item = bgAudioItem.Get();
    // Paused music does not count as playing, so a new clip replaces it even when `overrideClip`
    // is false.
    if (item && item->IsPlaying() && !overrideClip) return;
    if (item) {
        item->GetGameObject().SetActive(true);  // the music item may have been switched off
        item->SetMixer(FindGroup(AudioMixerGroupType::BgMusic));
    } else {
        item = GetAudioItem(AudioMixerGroupType::BgMusic);
        if (!item) return;
        bgAudioItem = item;
    }
    item->SetNormalSound();
    item->PlaySoundLoop(clip);
}

void AudioManager::PauseBGMusic() {
    if (AudioItem* item = bgAudioItem.Get()) item->PauseImmedietely();
}

void AudioManager::UnPauseBGMusic() {
    if (AudioItem* item = bgAudioItem.Get()) item->UnpauseImmedietely();
}

void AudioManager::ReplayBGMusic() {
    if (AudioItem* item = bgAudioItem.Get()) item->Play();
}

AudioItem* AudioManager::MakeDefaultItem(engine::Transform& parent) {
    engine::GameObject& object = GetEngine().CreateObject("AudioItem", &parent);
    // Added ahead of the item, so that the item's `Source()` finds this source instead of adding
    // its own.
    object.AddComponent<engine::audio::AudioSource>();
    return object.AddComponent<AudioItem>();
}

AudioItem* AudioManager::GetAudioItem(AudioMixerGroupType mixerType) {
    AudioItem* item = nullptr;
    // Takes from the front until a live item turns up: with a destroyed spare, then A, then B
    // waiting, the first is dropped, A is lent and B stays queued.
    while (!item && !UnuseAudioItems.empty()) {
        item = UnuseAudioItems.front().Get();  // a spare destroyed meanwhile is dropped
        UnuseAudioItems.pop_front();
    }
    if (item) {
        item->GetGameObject().SetActive(true);
    } else {
        item = audioItemPrefab ? engine::Instantiate(audioItemPrefab, &GetTransform())
                               : MakeDefaultItem(GetTransform());
        if (!item) {
            engine::Log::Warning("AudioManager: no audio item could be made; the sound is skipped");
            return nullptr;
        }
    }
    // Set on every loan, because a spare keeps the group of its last sound.
    item->SetMixer(FindGroup(mixerType));
    if (item->GetTransform().Parent() != &GetTransform())
        item->GetTransform().SetParent(&GetTransform());
    return item;
}

void AudioManager::RecycleAudioItem(AudioItem* item) {
    if (!item) return;
    item->StopSound();
    item->finished = nullptr;  // a spare lent out again must not run its last owner's callback
    item->GetGameObject().SetActive(false);
    if (bgAudioItem == item) bgAudioItem.Reset();  // a spare must not double as the music
    const bool queued =
        std::any_of(UnuseAudioItems.begin(), UnuseAudioItems.end(),
                    [item](const engine::Ref<AudioItem>& spare) { return spare == item; });
    if (!queued)
        UnuseAudioItems.emplace_back(item);  // handing one back twice must not lend it twice
}

void AudioManager::SetMixerVolume(AudioMixerGroupType mixerType, float value) {
    SetMixerVolume(AudioMixerGroupTypeName(mixerType), value);
}

void AudioManager::SetMixerVolume(std::string_view key, float value) {
    SetExposedVolume(key, VolumeToDecibels(value));
}

void AudioManager::Mute(AudioMixerGroupType mixerType) {
    SetExposedVolume(AudioMixerGroupTypeName(mixerType), kMutedDecibels);
}

void AudioManager::Unmute(AudioMixerGroupType mixerType) {
    // Returns to the default, not to the level before the mute: a group set to 0.3, muted and
    // unmuted comes back at its default volume.
    SetMixerVolume(mixerType, DefaultVolume(mixerType));
}

void AudioManager::SetExposedVolume(std::string_view key, float dB) {
    if (!mainMixer) return;
    if (!mainMixer->SetFloat(key, dB)) {
        engine::Log::Warning("AudioManager: exposed parameter '" + std::string(key) +
                             "' not found in AudioMixer");
    }
}

std::shared_ptr<AudioMixerGroup> AudioManager::FindGroup(AudioMixerGroupType mixerType) const {
    std::string_view subPath = AudioMixerGroupTypeName(mixerType);
    // The mixer group is spelled "Sfx" while its exposed volume is "SFX", so the two lookups need
    // different names.
    if (mixerType == AudioMixerGroupType::SFX) subPath = "Sfx";
    if (mainMixer) {
        if (auto group = mainMixer->FindFirstMatchingGroup(subPath)) return group;
    }
    // Logged both when there is no mixer and when no group matches. Callers pass the null on to
    // `SetMixer`, so the sound still plays, but straight to the output and outside the group's
    // volume and mute.
    engine::Log::Error("AudioManager: Mixer group '" + std::string(subPath) +
                       "' not found in AudioMixer!");
    return nullptr;
}

}  // namespace WLExtension
