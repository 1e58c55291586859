#pragma once
/// The music and sound-effect switches of the settings.

#include "audio/audio_manager.h"
#include "gui/setting_toggle.h"

namespace WLExtension {

/// Turns one mixer group on and off. The state is kept under the group's mute key in the
/// stored settings, the same key the audio manager applies at start, so a group switched off
/// stays off in the next game.
class AudioToggle : public SettingToggle {
public:
    /// The group this toggle switches.
    AudioMixerGroupType mixerType = AudioMixerGroupType::BgMusic;

    /// On unless the group's mute key holds 1.
    bool StartState() const override;
    /// Stores the state under the group's mute key, then sets the group to its default
    /// volume (on) or mutes it (off) through the audio manager, when there is one.
    void OnToggle(bool value) override;
};

}  // namespace WLExtension
