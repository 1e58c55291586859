/*
 * Translates between a switch and a stored mute flag of opposite sense, saving each change before
 * touching the live mixer.
 */
#include "gui/audio_toggle.h"

#include "engine/settings.h"
#include "foundation/stored_settings.h"

namespace WLExtension {

bool AudioToggle::StartState() const {
    const engine::SettingsStore* settings = StoredSettings(&GetEngine());
    // Without a settings store, or with no key yet (default 0), the group counts as on.
    return !settings || settings->GetInt(MuteKey(mixerType), 0) != 1;
}

void AudioToggle::OnToggle(bool value) {
    if (engine::SettingsStore* settings = StoredSettings(&GetEngine())) {
        settings->SetInt(MuteKey(mixerType), value ? 0 : 1);
        settings->Save();
    }
    AudioManager* audio = AudioManager::Ins();
    if (!audio) return;  // the stored key still applies when the manager starts
    if (value) {
        audio->SetMixerVolume(mixerType, audio->DefaultVolume(mixerType));
    } else {
        audio->Mute(mixerType);
    }
}

}  // namespace WLExtension
